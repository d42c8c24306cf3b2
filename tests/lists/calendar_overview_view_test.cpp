/*
 * Tests the widget that joins the agenda and the month grid under a month title. Each test lays
 * the view out with show for a given family, size, colour scheme and rendering mode, then inspects
 * the nodes. The medium family sets the halves side by side, the large one stacks them, and other
 * families get a request to change the size. Before any of that the view picks a state: a locked
 * snapshot or an unusable view id replaces the content with a message.
 */
#include "widgets/lists/calendar_overview_view.h"

#include <gtest/gtest.h>

#include "tests/lists/list_views_fixture.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;
using platform::widgetkit::WidgetRenderingMode;
using plenda::CalendarOverviewView;
using plenda::ContentState;
using plenda::PlendaEntry;
using namespace plenda::testing;

class CalendarOverviewViewTest : public ListViewsTest {
 protected:
  static ui::WidgetLayout show(const PlendaEntry& entry, WidgetFamily family, ui::Size size,
                               ui::ColorScheme scheme = ui::ColorScheme::light,
                               WidgetRenderingMode mode = WidgetRenderingMode::fullColor) {
    return layOut(CalendarOverviewView{entry}.body(), size, environment(scheme, mode, family));
  }
  // The readers of the agenda and the month, in that order.
  static std::pair<ui::Rect, ui::Rect> halves(const ui::WidgetLayout& layout, WidgetFamily family) {
    // The readers are expected in tree order, which follows the placing of the halves: the agenda
    // comes first in medium, the month first in large. The large case is swapped so that callers
    // get the agenda first in both.
    const auto readers = nodesOfKind(layout.root, ui::NodeKind::geometryReader);
    EXPECT_EQ(readers.size(), 4u);  // the view, its content, then the two halves
    // ASSERT macros return void and cannot be used in a function with a result, so a wrong count
    // is reported above and the indexing is skipped here.
    if (readers.size() != 4) return {};
    if (family == WidgetFamily::systemLarge) return {readers[3]->frame, readers[2]->frame};
    return {readers[2]->frame, readers[3]->frame};
  }
};

// The reader below the 16-point title and its 6 points of spacing.
constexpr double kHeader = 22;

TEST_F(CalendarOverviewViewTest, MediumSplitsTheWidthEqually) {
  const auto entry = calendarEntry(sampleSnapshot());
  struct Case {
    double width, agenda;
  };
  // The divider with its margins takes 16 + 1 + 16 = 33 points and the halves share the rest: (300
  // - 33) / 2 = 133.5 and (348 - 33) / 2 = 157.5. A width of 20 is less than 33, so both halves
  // stop at 0 instead of going negative.
  for (const auto& c : {Case{300, 133.5}, Case{348, 157.5}, Case{20, 0}}) {
    const auto layout = show(entry, WidgetFamily::systemMedium, {c.width, 158});
    const auto [agenda, month] = halves(layout, WidgetFamily::systemMedium);
    EXPECT_EQ(agenda.width, c.agenda) << c.width;
    EXPECT_EQ(month.width, c.agenda) << c.width;
    EXPECT_EQ(agenda.height, month.height);
    if (c.width == 20) continue;  // the title wraps there, and the reader is lower
    EXPECT_EQ(agenda.height, 158 - kHeader);
    if (c.width == 300) {
      // The month starts after the agenda and the whole 33 points of the divider.
      EXPECT_EQ(month.x, 133.5 + 33);
      const auto dividers = findAll(layout.root, [](const ui::LayoutNode& node) {
        return node.shape && node.shape->name == "rectangle";
      });
      ASSERT_EQ(dividers.size(), 1u);
      // The divider spans the full height of the halves, 158 - 22 = 136, after its 16-point
      // margin.
      EXPECT_EQ(dividers[0]->frame, (ui::Rect{133.5 + 16, kHeader, 1, 158 - kHeader}));
    }
  }
}

TEST_F(CalendarOverviewViewTest, LargeStacksTheMonthOverTheAgenda) {
  const auto entry = calendarEntry(sampleSnapshot());
  // Adding the header to the height leaves exactly 313 points for the two halves and the divider.
  const auto layout = show(entry, WidgetFamily::systemLarge, {348, 313 + kHeader});
  const auto [agenda, month] = halves(layout, WidgetFamily::systemLarge);
  // The divider and its two gaps take 6 + 1 + 6 = 13 of the 313 points. Of the remaining 300 the
  // month gets 168, which is 56 percent, and the agenda 132. A share like this need not be exact
  // in floating point, hence the tolerance.
  EXPECT_NEAR(month.height, 168, 1e-9);
  EXPECT_EQ(month.width, 348);
  EXPECT_NEAR(agenda.height, 132, 1e-9);
  // The agenda starts below the month and the 13 points of the divider: 22 + 168 + 13 = 203.
  EXPECT_NEAR(agenda.y, kHeader + 168 + 6 + 1 + 6, 1e-9);
  const auto divider = findAll(layout.root, [](const ui::LayoutNode& node) {
    return node.shape && node.shape->name == "rectangle";
  });
  ASSERT_EQ(divider.size(), 1u);
  EXPECT_NEAR(divider[0]->frame.y, kHeader + 168 + 6, 1e-9);
  EXPECT_EQ(divider[0]->frame.width, 348);
  EXPECT_EQ(divider[0]->frame.height, 1);
}

TEST_F(CalendarOverviewViewTest, OtherFamiliesAskForAnotherSize) {
  const auto entry = calendarEntry(sampleSnapshot());
  for (const auto family : {WidgetFamily::systemSmall, WidgetFamily::systemExtraLarge}) {
    const auto layout = show(entry, family, {200, 150});
    // The month title stays, and the message takes the place of both halves.
    EXPECT_EQ(texts(layout.root), (std::vector<std::string>{"2026年1月", "请更换中号或大号组件"}));
    const auto& text = textNode(layout.root, "请更换中号或大号组件");
    EXPECT_EQ(text.frame.x, 0);
    EXPECT_EQ(text.frame.y, kHeader);
    EXPECT_EQ(text.color, hex(0x616161));
    EXPECT_EQ(text.text->font, ui::Font::system(11));
  }
}

TEST_F(CalendarOverviewViewTest, WhichEntriesShowTheContent) {
  JSONValue locked = sampleSnapshot();
  member(locked, "privacyState") = "locked";
  struct Case {
    const char* name;
    JSONValue snapshot;
    bool preview;
    std::optional<std::string> viewID;
    std::optional<ContentState> shown;
  };
  // An empty shown means the calendar itself is drawn. A preview needs no view id, a live entry
  // needs one that is a UUID, and the locked state wins when the id is unusable as well.
  const Case cases[] = {
      {"live", sampleSnapshot(), false, kViewID, std::nullopt},
      {"preview without id", sampleSnapshot(), true, std::nullopt, std::nullopt},
      {"no id", sampleSnapshot(), false, std::nullopt, ContentState::needsCalendarView},
      {"id not a UUID", sampleSnapshot(), false, "view-1", ContentState::needsCalendarView},
      {"locked, no id", locked, false, "view-1", ContentState::locked},
  };
  for (const auto& c : cases) {
    PlendaEntry entry = calendarEntry(c.snapshot);
    entry.preview = c.preview;
    entry.calendarViewID = c.viewID;
    const CalendarOverviewView view{entry};
    EXPECT_EQ(view.shownState(), c.shown) << c.name;
    const auto layout = show(entry, WidgetFamily::systemMedium, {348, 158});
    const auto all = texts(layout.root);
    // The message page starts with a label of an icon and a name, so its message is the second
    // text. The content starts with the month title instead.
    if (c.shown) {
      const auto labels = nodesOfKind(layout.root, ui::NodeKind::label);
      // A missing label has to end the test here, because the next checks index into the list.
      ASSERT_EQ(labels.size(), 1u) << c.name;
      EXPECT_EQ(texts(*labels[0]), std::vector<std::string>{"事件 + 日历"});
      EXPECT_EQ(nodesOfKind(*labels[0], ui::NodeKind::image).at(0)->symbol->name, "calendar");
      EXPECT_EQ(all.at(1), c.shown == ContentState::locked ? "内容已锁定" : "请重新添加小组件")
          << c.name;
    } else {
      EXPECT_EQ(all.front(), "2026年1月") << c.name;
    }
  }
}

TEST_F(CalendarOverviewViewTest, TitleAndDividerColours) {
  JSONValue palette = sampleSnapshot();
  member(palette, "accentColor") = "#ff0000";
  member(palette, "calendarPalette") = calendarPalette();
  JSONValue plain = sampleSnapshot();
  member(plain, "accentColor") = "#ff0000";
  struct Case {
    // The cases only refer to the snapshots, so both are declared before the table and outlive it.
    const JSONValue& snapshot;
    WidgetRenderingMode mode;
    ui::Color title, divider;
  };
  // Without a palette the title takes the accent colour and the divider a grey at 0x66 / 255 = 0.4
  // opacity. With a palette both come from it, although the snapshot still has its red accent. In
  // vibrant mode neither counts, and both use the primary colour, the divider at 0.22.
  const Case cases[] = {
      {plain, WidgetRenderingMode::fullColor, hex(0xff0000), hex(0xd1d1d1, 0x66 / 255.0)},
      {palette, WidgetRenderingMode::fullColor, hex(0x000006), hex(0x000005)},
      {palette, WidgetRenderingMode::vibrant, ui::Color::primary(),
       ui::Color::primary().opacity(0.22)},
  };
  for (const auto& c : cases) {
    const auto layout = show(calendarEntry(c.snapshot), WidgetFamily::systemMedium, {348, 158},
                             ui::ColorScheme::dark, c.mode);
    const auto& title = textNode(layout.root, "2026年1月");
    EXPECT_EQ(title.color, c.title);
    EXPECT_EQ(title.text->font, ui::Font::system(13, ui::FontWeight::semibold));
    const auto divider = findAll(layout.root, [](const ui::LayoutNode& node) {
      return node.shape && node.shape->name == "rectangle";
    });
    ASSERT_EQ(divider.size(), 1u);
    EXPECT_EQ(divider[0]->color, c.divider);
  }
}

TEST_F(CalendarOverviewViewTest, TheMonthTitleFollowsTheLocale) {
  auto values = environment(ui::ColorScheme::light, WidgetRenderingMode::fullColor,
                            WidgetFamily::systemLarge);
  // Only the locale differs from the other tests, whose title for the same snapshot reads
  // "2026年1月".
  values.locale = "en_US";
  const auto layout =
      layOut(CalendarOverviewView{calendarEntry(sampleSnapshot())}.body(), {348, 370}, values);
  EXPECT_EQ(texts(layout.root).front(), "January 2026");
}

}  // namespace
