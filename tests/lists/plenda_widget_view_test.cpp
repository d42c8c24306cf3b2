/*
 * Builds the widget view from hand-made entries and checks what it reports itself and what its
 * laid-out body carries. Entries start from the sample snapshot, and each test then changes the
 * fields it is about: readiness, preview, calendar selection, colours or time zone. show() is the
 * common path from a view to a layout, so link, background and margins are examined at one fixed
 * size. The calendar flag switches the same view between day list and overview.
 */
#include "widgets/lists/plenda_widget_view.h"

#include <gtest/gtest.h>

#include "platform/ui/hit_testing.h"
#include "tests/lists/list_views_fixture.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;
using platform::widgetkit::WidgetRenderingMode;
using plenda::PlendaEntry;
using plenda::PlendaWidgetView;
using namespace plenda::testing;

class PlendaWidgetViewTest : public ListViewsTest {
 protected:
  // The size and the medium family stay fixed, so the expected frames below depend on 364 by 170.
  // Only colour scheme and rendering mode vary.
  static ui::WidgetLayout show(const PlendaWidgetView& view,
                               ui::ColorScheme scheme = ui::ColorScheme::light,
                               WidgetRenderingMode mode = WidgetRenderingMode::fullColor) {
    return layOut(view.body(), {364, 170}, environment(scheme, mode, WidgetFamily::systemMedium));
  }
};

// The digits have to equal the account key of the sample snapshot. Links of entries that are not
// ready leave this part out.
const std::string kAccount = "&account=" + std::string(64, 'a');

TEST_F(PlendaWidgetViewTest, TapLinks) {
  struct Case {
    const char* name;
    bool calendar;
    bool ready;
    bool preview;
    std::optional<std::string> viewID;
    std::optional<std::string> selected;
    std::string url;
  };
  // A chosen day replaces the entry's day only if the view id is valid or the entry is a preview.
  // With "view-1" the choice of 2026-01-20 is ignored and the link keeps 2026-01-15. An entry that
  // is not ready ignores the choice even with a valid id.
  const Case cases[] = {
      {"day list", false, true, false, std::nullopt, std::nullopt,
       "plenda://widget/day-plenda?date=2026-01-15" + kAccount + "&list=day-plenda"},
      {"day list not ready", false, false, false, std::nullopt, std::nullopt,
       "plenda://widget/day-plenda?date=2026-01-17"},
      {"overview", true, true, false, kViewID, std::nullopt,
       "plenda://widget/calendar?date=2026-01-15" + kAccount},
      {"overview with a chosen day", true, true, false, kViewID, "2026-01-20",
       "plenda://widget/calendar?date=2026-01-20" + kAccount},
      {"overview without a valid id", true, true, false, "view-1", "2026-01-20",
       "plenda://widget/calendar?date=2026-01-15" + kAccount},
      {"preview without id", true, true, true, std::nullopt, "2026-01-20",
       "plenda://widget/calendar?date=2026-01-20" + kAccount},
      {"overview not ready", true, false, false, kViewID, "2026-01-20",
       "plenda://widget/calendar?date=2026-01-17"},
  };
  for (const auto& c : cases) {
    PlendaEntry entry = listEntry(sampleSnapshot());
    entry.preview = c.preview;
    entry.calendarViewID = c.viewID;
    entry.selectedCalendarDateKey = c.selected;
    // Two days are 2 * 86400 = 172800 seconds, which moves the entry from 2026-01-15 to
    // 2026-01-17, beyond what the snapshot covers. The link then carries that date alone.
    if (!c.ready) entry.date = kNow + 2 * 86400;
    const PlendaWidgetView view{entry, c.calendar};
    EXPECT_EQ(view.widgetURL(), c.url) << c.name;
    const auto layout = show(view);
    // The link is checked in the layout as well, because hit testing works on the layout and not
    // on the view.
    EXPECT_EQ(layout.widgetURL, c.url) << c.name;
  }
  // Stays in force to the end of the test, so it has to come after the loop, whose links need a
  // scheme.
  ScopedMainBundle noScheme(std::string("group.test.plenda"), std::string(""));
  const PlendaWidgetView withoutScheme{listEntry(sampleSnapshot()), false};
  EXPECT_EQ(withoutScheme.widgetURL(), std::nullopt);
  const auto layout = show(withoutScheme);
  EXPECT_EQ(layout.widgetURL, std::nullopt);
  // The point lies inside the 364 by 170 area, so a miss means that nothing there can be tapped.
  EXPECT_FALSE(ui::hitTest(layout, {300, 150}));
}

TEST_F(PlendaWidgetViewTest, BackgroundDefaultForegroundMarginsAndPrivacy) {
  JSONValue palette = sampleSnapshot();
  member(palette, "accentColor") = "#ff0000";
  member(palette, "calendarPalette") = calendarPalette();
  // Has the accent colour but no calendar palette, which shows that the accent alone leaves the
  // background unchanged.
  JSONValue plain = sampleSnapshot();
  member(plain, "accentColor") = "#ff0000";
  struct Case {
    // A pointer, so that null can stand for an entry without a snapshot. The values pointed to
    // have to outlive the cases.
    const JSONValue* snapshot;
    ui::ColorScheme scheme;
    WidgetRenderingMode mode;
    ui::Color background;
  };
  // Without a palette the scheme decides the background, whether or not there is a snapshot. A
  // palette replaces it, and accented mode clears it even when a palette is present.
  const Case cases[] = {
      {&plain, ui::ColorScheme::light, WidgetRenderingMode::fullColor, hex(0xffffff)},
      {&plain, ui::ColorScheme::dark, WidgetRenderingMode::fullColor, hex(0x292929)},
      {nullptr, ui::ColorScheme::dark, WidgetRenderingMode::fullColor, hex(0x292929)},
      {&palette, ui::ColorScheme::dark, WidgetRenderingMode::fullColor, hex(0x000001)},
      {&palette, ui::ColorScheme::light, WidgetRenderingMode::accented, ui::Color::clear()},
  };
  for (const auto& c : cases) {
    PlendaEntry entry = listEntry(c.snapshot ? *c.snapshot : plain);
    if (!c.snapshot) entry.snapshot.reset();
    for (const bool calendar : {false, true}) {
      entry.calendarViewID = kViewID;
      const auto layout = show(PlendaWidgetView{entry, calendar}, c.scheme, c.mode);
      // Stops here on any other count, since both children are then read by index: background
      // first, content second.
      ASSERT_EQ(layout.root.children.size(), 2u);
      const auto& background = layout.root.children[0];
      ASSERT_EQ(background.kind, ui::NodeKind::containerBackground);
      // The background fills the whole widget; the margins apply to the content only.
      EXPECT_EQ(background.frame, (ui::Rect{0, 0, 364, 170}));
      EXPECT_EQ(nodesOfKind(background, ui::NodeKind::color).at(0)->color, c.background);
      // The content, 8 points in from the sides and 6 from top and bottom,
      // privacy-sensitive as a whole.
      const auto& content = layout.root.children[1];
      EXPECT_TRUE(content.privacySensitive);
      // Not each layout contains a geometry reader, so the frame is compared only where one
      // exists: 364 - 2 * 8 = 348 wide and 170 - 2 * 6 = 158 high.
      const auto readers = nodesOfKind(content, ui::NodeKind::geometryReader);
      if (!readers.empty()) {
        EXPECT_EQ(readers[0]->frame, (ui::Rect{8, 6, 348, 158}));
      }
    }
  }
  // Texts without a colour of their own take the default foreground.
  const auto layout = show(PlendaWidgetView{listEntry(palette), false}, ui::ColorScheme::dark);
  EXPECT_EQ(textNode(layout.root, "Buy milk").color, hex(0xd6d6d6));  // the row's own
  // Selecting this list leads to the empty message, a text that sets no colour itself and so
  // reveals the palette's default foreground.
  PlendaEntry withoutList = listEntry(palette, "category.work");
  const auto empty = show(PlendaWidgetView{withoutList, false}, ui::ColorScheme::dark);
  EXPECT_EQ(textNode(empty.root, "当前列表没有待办").color, hex(0x000004));
}

TEST_F(PlendaWidgetViewTest, DatesInTheSnapshotsZoneWhenThePlatformKnowsIt) {
  struct Case {
    std::optional<std::string> zone;  // of the snapshot; nothing: no snapshot
    std::string shown;
  };
  // A zone name the platform does not know gives the same result as having no snapshot at all.
  const Case cases[] = {
      {"Europe/Paris", "Europe/Paris"},
      {"Mars/Olympus_Mons", "Asia/Shanghai"},
      {std::nullopt, "Asia/Shanghai"},
  };
  for (const auto& c : cases) {
    JSONValue snapshot = sampleSnapshot();
    if (c.zone) member(snapshot, "timeZone") = *c.zone;
    PlendaEntry entry = listEntry(snapshot);
    if (!c.zone) entry.snapshot.reset();
    const PlendaWidgetView view{entry, true};
    EXPECT_EQ(view.timeZone(), c.shown) << c.zone.value_or("none");
  }
}

}  // namespace
