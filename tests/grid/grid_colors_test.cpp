/*
 * Builds CalendarGridColors from an entry, a monochrome flag and a dark flag, and compares what
 * its colour methods return with fixed values. The first test sends one table of methods through
 * an entry without a snapshot, one with an accent colour and one with a palette as well. This pins
 * which source wins: monochrome, then the palette, then the snapshot's accent, then built-in light
 * or dark colours. The second test covers palette texts that cannot be parsed.
 */
#include "widgets/grid/calendar_grid_colors.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/grid/grid_view_fixture.h"
#include "widgets/core/widget_hex_color.h"

namespace {

using namespace plenda;
using namespace plenda::testing;
using platform::ui::Color;

Color hex(const char* text) {
  return widgetHexColor(text);
}

TEST(CalendarGridColors, EveryRuleByRenderingModeSnapshotAndScheme) {
  auto bare = gridViewEntry(CalendarGridMode::month, gridViewSnapshot());
  // Set before the copy below, so painted holds this red accent as well as a palette. Its accent
  // row can then prove that the palette beats accentColor.
  bare.snapshot->accentColor = "#ff0000";
  auto painted = bare;
  painted.snapshot->calendarPalette = distinctPalette();
  CalendarGridEntry none = bare;
  none.snapshot.reset();

  using Rule = std::function<Color(const CalendarGridColors&)>;
  struct Row {
    const char* name;
    // Holds a pointer to a member function, which std::function calls on the colours object passed
    // in. That lets one loop run every row.
    Rule rule;
    Color monochrome;
    Color noSnapshotLight;
    Color noSnapshotDark;
    Color withPalette;
    Color withoutPaletteLight;
    Color withoutPaletteDark;
  };
  const Color primary = Color::primary();
  // Red appears in the accent row only: rest-day fill and work-day text stay #11abac, so badges do
  // not follow the snapshot's accentColor. One palette column serves both schemes, because a
  // palette colour must not change between light and dark.
  const Row rows[] = {
      {"accent", &CalendarGridColors::accent, primary, hex("#11abac"), hex("#11abac"),
       hex("#000006"), hex("#ff0000"), hex("#ff0000")},
      {"foreground", &CalendarGridColors::foreground, primary, hex("#242424"), hex("#ffffff"),
       hex("#000003"), hex("#242424"), hex("#ffffff")},
      {"secondary", &CalendarGridColors::secondary, Color::secondary(), hex("#616161"),
       hex("#adadad"), hex("#000004"), hex("#616161"), hex("#adadad")},
      {"surface", &CalendarGridColors::surface, Color::clear(), hex("#ffffff"), hex("#292929"),
       hex("#000001"), hex("#ffffff"), hex("#292929")},
      {"today surface", &CalendarGridColors::todaySurface, primary.opacity(0.08), hex("#ecf8f8"),
       hex("#042b2b"), hex("#000002"), hex("#ecf8f8"), hex("#042b2b")},
      {"grid line", &CalendarGridColors::gridLine, primary.opacity(0.22), hex("#d1d1d166"),
       hex("#d1d1d166"), hex("#00000580"), hex("#d1d1d166"), hex("#d1d1d166")},
      {"rest-day fill", &CalendarGridColors::restBadgeFill, primary, hex("#11abac"), hex("#11abac"),
       hex("#000008"), hex("#11abac"), hex("#11abac")},
      {"rest-day text", &CalendarGridColors::restBadgeText, primary, hex("#ffffff"), hex("#ffffff"),
       hex("#000007"), hex("#ffffff"), hex("#ffffff")},
      {"work-day fill", &CalendarGridColors::workBadgeFill, Color::clear(), hex("#ecf8f8"),
       hex("#ecf8f8"), hex("#00000a"), hex("#ecf8f8"), hex("#ecf8f8")},
      {"work-day text", &CalendarGridColors::workBadgeText, primary, hex("#11abac"), hex("#11abac"),
       hex("#000009"), hex("#11abac"), hex("#11abac")},
  };
  for (const auto& row : rows) {
    // Monochrome wins over whatever the snapshot holds, in either scheme.
    for (const auto* entry : {&none, &bare, &painted}) {
      EXPECT_EQ(row.rule(CalendarGridColors(*entry, true, true)), row.monochrome) << row.name;
      EXPECT_EQ(row.rule(CalendarGridColors(*entry, true, false)), row.monochrome) << row.name;
    }
    EXPECT_EQ(row.rule(CalendarGridColors(none, false, false)), row.noSnapshotLight) << row.name;
    EXPECT_EQ(row.rule(CalendarGridColors(none, false, true)), row.noSnapshotDark) << row.name;
    EXPECT_EQ(row.rule(CalendarGridColors(painted, false, false)), row.withPalette) << row.name;
    EXPECT_EQ(row.rule(CalendarGridColors(painted, false, true)), row.withPalette) << row.name;
    EXPECT_EQ(row.rule(CalendarGridColors(bare, false, false)), row.withoutPaletteLight)
        << row.name;
    EXPECT_EQ(row.rule(CalendarGridColors(bare, false, true)), row.withoutPaletteDark) << row.name;
  }
}

TEST(CalendarGridColors, APaletteTextThatDoesNotParseGivesTheParsersFallback) {
  auto entry = gridViewEntry(CalendarGridMode::month, gridViewSnapshot());
  auto broken = distinctPalette();
  // Five digits after the hash, one short of a full colour, while "red" below has no hash at all.
  // Both must end in the same fallback.
  broken.todaySurface = "#ecf8f";
  broken.holidayBackground = "red";
  entry.snapshot->calendarPalette = broken;
  const CalendarGridColors colors(entry, false, false);
  EXPECT_EQ(colors.todaySurface(), hex("#11abac"));
  EXPECT_EQ(colors.restBadgeFill(), hex("#11abac"));
  // This field was left intact, so it keeps its palette colour: one bad text does not discard the
  // rest of the palette.
  EXPECT_EQ(colors.workBadgeFill(), hex("#00000a"));
}

}  // namespace
