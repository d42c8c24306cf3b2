/*
 * Checks the rest-day and work-day badge and the add button of the calendar grid by laying each
 * out alone and searching the layout tree for its circles, text, symbols and links. No pixels are
 * compared: a cut-out is recognised by its blend mode and by the compositing group around it. The
 * fixture supplies a month entry without a selected day, and tests that need a palette, a
 * selection or a preview make an entry of their own.
 */
#include <gtest/gtest.h>

#include "tests/grid/grid_view_test.h"
#include "widgets/core/widget_hex_color.h"
#include "widgets/grid/calendar_grid_add_button.h"
#include "widgets/grid/calendar_grid_holiday_badge.h"
#include "widgets/grid/calendar_grid_sample.h"

namespace {

using namespace plenda;
using namespace plenda::testing;
namespace ui = platform::ui;
using Mode = CalendarGridMode;

class GridBadgeAndAddButton : public GridViewTest {
 protected:
  // The area of 60 by 60 is larger than the badge (11) and the icon (26), so the frames the tests
  // measure come from the views and not from the space offered.
  static ui::WidgetLayout draw(const ui::View& view) { return layOut(view, {60, 60}); }
  // A filled or stroked circle of the view.
  static std::vector<const ui::LayoutNode*> circles(const ui::WidgetLayout& layout,
                                                    ui::ShapeContent::Mode mode) {
    return findAll(layout.root, [mode](const ui::LayoutNode& node) {
      return node.shape && node.shape->name == "circle" && node.shape->mode == mode;
    });
  }
  CalendarGridEntry entry = gridViewEntry(Mode::month, gridViewSnapshot());
};

TEST_F(GridBadgeAndAddButton, RestAndWorkDayBadges) {
  auto painted = entry;
  // Each role in this palette has its own colour, so a mixed-up role shows as a wrong last digit.
  // The first two cases still expect the built-in colours from the fixture's entry, so the palette
  // must not reach it through the copy.
  painted.snapshot->calendarPalette = distinctPalette();
  struct Case {
    const char* name;
    const CalendarGridEntry* entry;
    const char* marker;
    bool monochrome;
    ui::Color fill;
    ui::Color text;
    bool cutOut;
    bool ring;
  };
  const ui::Color primary = ui::Color::primary();
  // The monochrome cases use the entry with the palette on purpose: they expect primary and clear,
  // which shows that the palette is ignored in that mode.
  const Case cases[] = {
      {"rest", &entry, "休", false, widgetHexColor("#11abac"), widgetHexColor("#ffffff"), false,
       false},
      {"work", &entry, "班", false, widgetHexColor("#ecf8f8"), widgetHexColor("#11abac"), false,
       false},
      {"rest in the palette", &painted, "休", false, widgetHexColor("#000008"),
       widgetHexColor("#000007"), false, false},
      {"work in the palette", &painted, "班", false, widgetHexColor("#00000a"),
       widgetHexColor("#000009"), false, false},
      // Monochrome: the rest day's character is cut out of a primary disc,
      // the work day's is primary inside a thin ring.
      {"rest in monochrome", &painted, "休", true, primary, primary, true, false},
      {"work in monochrome", &painted, "班", true, ui::Color::clear(), primary, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CalendarGridHolidayBadge badge{c.marker,
                                         CalendarGridColors(*c.entry, c.monochrome, false)};
    const auto layout = draw(badge.body());
    const auto discs = circles(layout, ui::ShapeContent::Mode::fill);
    // One filled circle is expected even for the work day in monochrome, where the disc is still
    // laid out but filled with clear. The check has to stop the test, since the lines below index
    // the first element.
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_EQ(discs[0]->color, c.fill);
    EXPECT_EQ(discs[0]->frame.width, 11);
    EXPECT_EQ(discs[0]->frame.height, 11);
    const auto& character = textNode(layout.root, c.marker);
    EXPECT_EQ(character.color, c.text);
    EXPECT_EQ(character.text->font, ui::Font::system(7, ui::FontWeight::medium));
    const auto cut = findAll(layout.root, [](const ui::LayoutNode& node) {
      return node.blendMode == ui::BlendMode::destinationOut;
    });
    EXPECT_EQ(cut.size(), c.cutOut ? 1u : 0u);
    // Composited as one group, so a cut-out shows the cell, never a hole.
    const auto groups =
        findAll(layout.root, [](const ui::LayoutNode& node) { return node.compositingGroup; });
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(nodesOfKind(*groups[0], ui::NodeKind::text).size(), 1u);
    // The ring is a second circle in stroke mode, so it is counted apart from the disc.
    const auto rings = circles(layout, ui::ShapeContent::Mode::stroke);
    ASSERT_EQ(rings.size(), c.ring ? 1u : 0u);
    if (c.ring) {
      EXPECT_EQ(rings[0]->color, primary);
      EXPECT_EQ(rings[0]->shape->lineWidth, 0.5);
    }
  }
}

TEST_F(GridBadgeAndAddButton, TheAddButtonOpensANewEventOnTheSelectedDay) {
  struct Case {
    const char* name;
    CalendarGridEntry entry;
    std::string date;
  };
  const Case cases[] = {
      {"today without a selection", entry, "2026-01-15"},
      {"the selected day",
       gridViewEntry(Mode::month, gridViewSnapshot(),
                     gridViewPosition(Mode::month, "2026-01-01", "2026-01-20")),
       "2026-01-20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto layout =
        draw(CalendarGridAddButton{c.entry, CalendarGridColors(c.entry, false, false)}.body());
    const auto found = links(layout.root);
    ASSERT_EQ(found.size(), 1u);
    // The whole address is compared, so the order of the parameters counts: for the second case it
    // is date=2026-01-20, then the account, then add=1.
    EXPECT_EQ(found[0]->link,
              calendarURL("date=" + c.date + "&account=" + kGridAccount + "&add=1"));
    EXPECT_EQ(found[0]->accessibility.label, "添加事件");
  }

  // A preview draws the icon, which neither links nor is read.
  const auto preview = CalendarGridSample::entry(Mode::month, true, kGridNow);
  const auto icon =
      draw(CalendarGridAddButton{preview, CalendarGridColors(preview, false, false)}.body());
  EXPECT_TRUE(links(icon.root).empty());
  EXPECT_EQ(circles(icon, ui::ShapeContent::Mode::fill).size(), 1u);
  EXPECT_FALSE(findAll(icon.root, [](const ui::LayoutNode& node) {
                 return node.accessibility.hidden;
               }).empty());

  // Without the host's scheme there is no button at all.
  const ScopedMainBundle noScheme("group.test.plenda", std::nullopt);
  const auto none =
      draw(CalendarGridAddButton{entry, CalendarGridColors(entry, false, false)}.body());
  EXPECT_TRUE(circles(none, ui::ShapeContent::Mode::fill).empty());
}

TEST_F(GridBadgeAndAddButton, TheIconInEachRenderingMode) {
  for (const bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome);
    // Lays out the icon without the button's body, so the checks concern the drawing alone and not
    // the link.
    const auto layout =
        draw(CalendarGridAddButton{entry, CalendarGridColors(entry, monochrome, false)}.icon());
    const auto discs = circles(layout, ui::ShapeContent::Mode::fill);
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_EQ(discs[0]->color, monochrome ? ui::Color::primary() : widgetHexColor("#11abac"));
    const auto plus = nodesOfKind(layout.root, ui::NodeKind::image);
    ASSERT_EQ(plus.size(), 1u);
    EXPECT_EQ(plus[0]->symbol->name, "plus");
    EXPECT_EQ(plus[0]->symbol->font, ui::Font::system(13, ui::FontWeight::semibold));
    const auto cut = findAll(layout.root, [](const ui::LayoutNode& node) {
      return node.blendMode == ui::BlendMode::destinationOut;
    });
    // In full colour the plus is simply drawn over the disc; only monochrome cuts it out.
    EXPECT_EQ(cut.size(), monochrome ? 1u : 0u);
    const auto shadowed =
        findAll(layout.root, [](const ui::LayoutNode& node) { return node.shadow.has_value(); });
    // The shadow is present in both modes. Monochrome keeps it with an opacity of 0, so the count
    // stays at one and only the colour differs.
    ASSERT_EQ(shadowed.size(), 1u);
    EXPECT_EQ(*shadowed[0]->shadow,
              (ui::Shadow{ui::Color::black().opacity(monochrome ? 0 : 0.16), 2, 0, 1}));
    EXPECT_EQ(shadowed[0]->frame.width, 26);
    EXPECT_EQ(shadowed[0]->frame.height, 26);
    EXPECT_EQ(findAll(layout.root, [](const ui::LayoutNode& node) { return node.compositingGroup; })
                  .size(),
              1u);
  }
}

}  // namespace
