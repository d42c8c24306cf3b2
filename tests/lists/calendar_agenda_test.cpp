/*
 * Tests the agenda of one calendar day: a header with the counts, the rows that fit, and a last
 * line for the items not shown. CalendarAgendaLayout decides the number of rows from the height
 * alone and is checked first with a table. The other tests build a snapshot with dayWith, lay the
 * view out with show and search the resulting node tree for texts, frames, colours, toggles and
 * links. Their expected places follow from the same row heights as the table.
 */
#include "widgets/lists/calendar_agenda.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/lists/list_views_fixture.h"
#include "widgets/lists/calendar_agenda_layout.h"

namespace {

namespace ui = platform::ui;
using plenda::CalendarAgenda;
using plenda::CalendarAgendaLayout;
using plenda::PlendaEntry;
using namespace plenda::testing;

TEST(CalendarAgendaLayout, VisibleCount) {
  struct Case {
    double height;
    std::int64_t total, available;
    std::int64_t rows;
  };
  // The header and its gap take 22 points, n rows take 20n - 2, and the last line with its gap
  // takes 20. With 5 items in 100 points, 22 + 58 + 20 is exactly 100, which gives 3 rows. In 42
  // points one row needs 40 and fits, but with the line it needs 60, so no row is left.
  const Case cases[] = {
      {100, 3, 3, 3},           // all fit, no "还有" line
      {100, 5, 5, 3},           // the line takes a row's height
      {100, 5, 2, 2},           // fewer sent than counted
      {20, 1, 1, 0},            // no room for a row
      {42, 1, 1, 1},            // room for one row
      {42, 2, 2, 0},            // room for one row, not for the line too
      {62, 3, 3, 1},            // one row and the line
      {100, -2, 3, 0},          // a negative count
      {100, 3, -1, 0},          // a negative number sent
      {0, 3, 3, 0},             // no height
      {std::nan(""), 3, 3, 0},  // a height that is no number
      {1e300, 1000, 7, 7},      // a huge height: all that were sent
  };
  // A negative or NaN input has to end in zero rows, since the count is used to pick items from a
  // list.
  for (const auto& c : cases) {
    EXPECT_EQ(CalendarAgendaLayout::visibleCount(c.height, c.total, c.available), c.rows)
        << c.height << " " << c.total << " " << c.available;
  }
}

class CalendarAgendaTest : public ListViewsTest {
 protected:
  // The sample snapshot with `total` items counted on 2026-01-15 and
  // `tasks` sent ("C0", "C1", ...), `completed` of them done.
  static JSONValue dayWith(int total, int tasks, int completed = 0) {
    // The counts are set apart from the array, so a case can count more items than it sends.
    JSONValue snapshot = sampleSnapshot();
    // A reference into snapshot, so the writes below land in the value that is returned.
    auto& today = element(member(snapshot, "days"), 0);
    JSONValue::Array items;
    for (int i = 0; i < tasks; ++i)
      items.push_back(task("c" + std::to_string(i), "C" + std::to_string(i), false,
                           "tok-c" + std::to_string(i)));
    member(today, "calendarTasks") = items;
    member(today, "calendarTotal") = total;
    member(today, "calendarCompleted") = completed;
    return snapshot;
  }
  // At the default height of 100 there is room for three rows and the line under them.
  static ui::WidgetLayout show(const PlendaEntry& entry, ui::Size size = {160, 100},
                               const ui::EnvironmentValues& values = environment()) {
    return layOut(CalendarAgenda{entry}.body(), size, values);
  }
};

TEST_F(CalendarAgendaTest, WhatItSaysAboutTheDay) {
  struct Case {
    const char* name;
    JSONValue snapshot;
    std::optional<std::string> selected;
    std::vector<std::string> texts;
  };
  // The remainder is taken from the counted total, not from the number sent: 5 counted with 2 sent
  // leaves 3. The completed count is absent when it is zero, and a negative total reads as 0. A
  // day missing from the snapshot shows no count, since none is known for it, and its key is
  // shortened without padding, so "3-8" becomes "3/8".
  const Case cases[] = {
      {"three items today", dayWith(3, 3), std::nullopt, {"今日 3 项", "C0", "C1", "C2"}},
      {"five counted",
       dayWith(5, 5, 2),
       std::nullopt,
       {"今日 5 项", "已完成 2", "C0", "C1", "C2", "还有 2 项"}},
      {"fewer sent", dayWith(5, 2), std::nullopt, {"今日 5 项", "C0", "C1", "还有 3 项"}},
      {"nothing today", dayWith(0, 0), std::nullopt, {"今日 0 项", "今天暂无日程"}},
      {"negative count", dayWith(-4, 0), std::nullopt, {"今日 0 项", "今天暂无日程"}},
      {"another empty day", dayWith(0, 0), "2026-01-16", {"01/16 0 项", "所选日期暂无日程"}},
      {"a day not listed", dayWith(3, 3), "2026-03-08", {"03/08", "该日期内容暂不可用"}},
      {"a short key", dayWith(3, 3), "3-8", {"3/8", "该日期内容暂不可用"}},
  };
  for (const auto& c : cases) {
    PlendaEntry entry = calendarEntry(c.snapshot);
    entry.selectedCalendarDateKey = c.selected;
    EXPECT_EQ(texts(show(entry).root), c.texts) << c.name;
  }
}

TEST_F(CalendarAgendaTest, FontsColoursAndPlaces) {
  JSONValue snapshot = dayWith(5, 5, 1);
  // The palette gives each role its own colour, so a wrong role would show up in the checks below.
  member(snapshot, "calendarPalette") = calendarPalette();
  const auto layout = show(calendarEntry(snapshot));
  const auto& title = textNode(layout.root, "今日 5 项");
  EXPECT_EQ(title.text->font, ui::Font::system(11, ui::FontWeight::semibold));
  EXPECT_EQ(title.color, hex(0x000003));
  EXPECT_EQ(title.frame.y, 1.5);  // a 13-point line in the 16-point header
  const auto& done = textNode(layout.root, "已完成 1");
  EXPECT_EQ(done.text->font, ui::Font::system(10));
  EXPECT_EQ(done.color, hex(0x000004));
  // The completed count ends flush with the right edge.
  EXPECT_EQ(done.frame.x + done.frame.width, 160);
  // Header, gap, and 2 points down inside the first row.
  EXPECT_EQ(textNode(layout.root, "C0").frame.y, 16 + 6 + 2);
  const auto& more = textNode(layout.root, "还有 2 项");
  // Three rows at a 20-point pitch, less the 2-point gap that the last one does not need, put the
  // line at 22 + 58 + 6 + 1 = 87.
  EXPECT_EQ(more.frame.y, 16 + 6 + 3 * 20 - 2 + 6 + 1);  // centred in its 14 points
  EXPECT_EQ(more.color, hex(0x000004));
  EXPECT_TRUE(nodesOfKind(layout.root, ui::NodeKind::link).size() == 3u);  // the rows' titles only

  // Clipped to its bounds, without anti-aliasing.
  const auto clipped =
      findAll(layout.root, [](const ui::LayoutNode& node) { return node.clip.has_value(); });
  ASSERT_EQ(clipped.size(), 1u);
  // The optional being set means the node is clipped; the value inside it tells whether the edge
  // is anti-aliased.
  EXPECT_FALSE(*clipped[0]->clip);
  EXPECT_EQ(clipped[0]->frame, (ui::Rect{0, 0, 160, 100}));
}

TEST_F(CalendarAgendaTest, RowsCompleteItemsAndLinkToTheSelectedDay) {
  PlendaEntry entry = calendarEntry(dayWith(2, 2));
  const auto layout = show(entry);
  const auto toggles = nodesOfKind(layout.root, ui::NodeKind::toggle);
  ASSERT_EQ(toggles.size(), 2u);
  // The second row is checked, since a token taken from the first item would pass unnoticed on the
  // first row.
  EXPECT_EQ(toggles[1]->toggle->intent.parameters,
            (JSONValue::Object{
                {"accountKey", kAccountKey}, {"actionToken", "tok-c1"}, {"complete", true}}));
  const auto links = nodesOfKind(layout.root, ui::NodeKind::link);
  ASSERT_EQ(links.size(), 2u);
  // The link carries the item's id, "c0", and not its title, "C0".
  EXPECT_EQ(*links[0]->link,
            "plenda://widget/calendar?date=2026-01-15&account=" + kAccountKey + "&task=c0");
  // No date labels in the agenda.
  EXPECT_EQ(texts(layout.root), (std::vector<std::string>{"今日 2 项", "C0", "C1"}));
}

TEST_F(CalendarAgendaTest, MonochromeUsesThePlainStyles) {
  const auto layout =
      show(calendarEntry(dayWith(5, 5, 1)), {160, 100},
           environment(ui::ColorScheme::dark, platform::widgetkit::WidgetRenderingMode::accented));
  // The completed count and the remainder share one style here, as they share one palette colour
  // in full colour.
  EXPECT_EQ(textNode(layout.root, "今日 5 项").color, ui::Color::primary());
  EXPECT_EQ(textNode(layout.root, "已完成 1").color, ui::Color::secondary());
  EXPECT_EQ(textNode(layout.root, "还有 2 项").color, ui::Color::secondary());
}

}  // namespace
