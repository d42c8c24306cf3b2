/*
 * Checks the calendar grid on two levels: the day cells computed for an entry, and the tree laid
 * out from the same entry. A typical test builds an entry from the in-memory fixture, changes the
 * one thing it is about, then reads cells through `cells` or nodes through `draw`. Comparing the
 * two levels ties what is drawn to what was computed. The inherited fixture must first put the
 * device in Asia/Shanghai, or the entries would not be ready, and supply the URL scheme that the
 * link checks rely on.
 */
#include "widgets/grid/calendar_grid_widget_view.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/widgetkit/intent_value.h"
#include "tests/grid/grid_view_test.h"
#include "widgets/core/widget_hex_color.h"

namespace {

using namespace plenda;
using namespace plenda::testing;
namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;
using platform::widgetkit::WidgetRenderingMode;
using Mode = CalendarGridMode;

// Adds shortcuts to the shared fixture so that a test can go from an entry straight to its layout
// or its cells. They are static and keep no state, so a test may draw several entries in any
// order.
class GridWidgetView : public GridViewTest {
 protected:
  static ui::WidgetLayout draw(const CalendarGridEntry& entry,
                               const ui::EnvironmentValues& values = environment()) {
    return show(CalendarGridWidgetView{entry}.body(), values);
  }
  // The row height decides how many tasks fit a cell. The default of 56 is close to a month row of
  // the large widget, (382 - 6 - 36) / 6 = 56.67; tests that count tasks in other modes pass their
  // own.
  static std::vector<CalendarGridDayCell> cells(const CalendarGridEntry& entry,
                                                double rowHeight = 56) {
    return CalendarGridWidgetView{entry}.dayCells(CalendarGridColors(entry, false, false),
                                                  rowHeight);
  }
  // Keeps the cells' order, so front() and back() of the result are the first and last day of the
  // grid.
  static std::vector<std::string> keys(const std::vector<CalendarGridDayCell>& shown) {
    std::vector<std::string> result;
    for (const auto& cell : shown) result.push_back(cell.key);
    return result;
  }
};

// Runs each mode from its own anchor and checks that the cells share the whole area: 364 / 7 = 52
// wide, and 340 high for one row, 170 for two or about 56.67 for six.
TEST_F(GridWidgetView, RowsAndCellsOfEachModeFillTheGrid) {
  struct Case {
    Mode mode;
    const char* anchor;
    std::size_t dates;
    int rows;
  };
  const Case cases[] = {{Mode::month, "2026-01-01", 42, 6},
                        {Mode::week, "2026-01-12", 7, 1},
                        {Mode::fortnight, "2026-01-12", 14, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(rawValue(c.mode));
    const auto entry =
        gridViewEntry(c.mode, gridViewSnapshot(), gridViewPosition(c.mode, c.anchor, std::nullopt));
    const auto layout = draw(entry);
    // Every cell of a day holds its select button over the whole cell.
    const auto buttons = navigation(layout.root, "select");
    // Must stop the test on a mismatch, since front() below needs at least one button.
    ASSERT_EQ(buttons.size(), c.dates);
    // Sets drop equal positions, so their sizes count the distinct columns and rows. This works
    // because cells of one column share exactly the same x, and cells of one row the same y.
    std::set<double> columns;
    std::set<double> rows;
    for (const auto* button : buttons) {
      columns.insert(button->frame.x);
      rows.insert(button->frame.y);
      EXPECT_NEAR(button->frame.width, 364.0 / 7, 1e-9);
      // Below the header (22), the weekday row (12) and their spacing (1 + 1),
      // under 6 at the top: the rest shared by the rows.
      EXPECT_NEAR(button->frame.height, (382.0 - 6 - 36) / c.rows, 1e-9);
    }
    EXPECT_EQ(columns.size(), 7u);
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(c.rows));
    EXPECT_EQ(*rows.begin(), 6 + 36);
    // Ties the drawing to the model: the first button drawn carries the date key of the first
    // computed cell.
    EXPECT_EQ(parameter(*buttons.front(), "value"), keys(cells(entry)).front());
  }
}

TEST_F(GridWidgetView, WeekdayNamesAndDatesStartOnTheSameDay) {
  struct Case {
    int weekStartDay;
    const char* first;
    const char* firstDate;
  };
  // January 2026 begins on a Thursday.
  const Case cases[] = {{1, "一", "2025-12-29"}, {0, "日", "2025-12-28"}, {6, "日", "2025-12-28"}};
  // The first date is the week start on or before Thursday 1 January: three days back to Monday 29
  // December, or four days back to Sunday 28 December. A start day of 6 is expected to give the
  // Sunday layout, just as 0 does.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weekStartDay);
    auto snapshot = gridViewSnapshot();
    snapshot.weekStartDay = c.weekStartDay;
    const auto entry = gridViewEntry(Mode::month, snapshot);
    const auto names = CalendarGridWidgetView::weekdayNames(c.weekStartDay);
    EXPECT_EQ(names.front(), c.first);
    EXPECT_EQ(keys(cells(entry)).front(), c.firstDate);

    // The row shows them in order, in the accent colour, sharing the width.
    const auto layout = draw(entry);
    std::vector<std::string> shown;
    for (const auto* node : nodesOfKind(layout.root, ui::NodeKind::text)) {
      // Picks texts by position: they start below the header, which ends at 28, and end by 41,
      // where the weekday row does. The day cells begin at 42, so their texts stay out.
      if (node->frame.y > 6 + 22 && node->frame.maxY() <= 6 + 22 + 1 + 12 && node->text)
        shown.push_back(node->text->text);
    }
    EXPECT_EQ(shown, std::vector<std::string>(names.begin(), names.end()));
    const auto& first = textNode(layout.root, std::string(names[0]));
    EXPECT_EQ(first.color, widgetHexColor("#11abac"));
    EXPECT_EQ(first.text->font, ui::Font::system(9));
  }
}

TEST_F(GridWidgetView, OnlyTheLastCellKeepsRoomForTheAddButton) {
  for (const bool add : {true, false}) {
    SCOPED_TRACE(add);
    const auto entry = gridViewEntry(Mode::month, gridViewSnapshot(3), std::nullopt, add);
    const auto shown = cells(entry);
    ASSERT_EQ(shown.size(), 42u);
    // Writing i + 1 < size() leaves out the last cell without subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) EXPECT_EQ(shown[i].reservedBottom, 0);
    EXPECT_EQ(shown.back().reservedBottom, add ? 34 : 0);
    EXPECT_EQ(shown.back().shownTasks.size(), add ? 0u : 3u);  // 56 high: 3 rows, or 0 above 34
    EXPECT_EQ(labelled(draw(entry).root, "添加事件").size(), add ? 1u : 0u);
  }
}

TEST_F(GridWidgetView, TodayTheSelectionAndTheShownMonth) {
  // Without a position today is selected; a selected day moves the border
  // but today keeps its surface.
  const auto today = cells(gridViewEntry(Mode::month, gridViewSnapshot()));
  const auto selected = cells(gridViewEntry(
      Mode::month, gridViewSnapshot(), gridViewPosition(Mode::month, "2026-01-01", "2026-01-20")));
  const auto unselected = cells(gridViewEntry(
      Mode::month, gridViewSnapshot(), gridViewPosition(Mode::month, "2026-01-01", std::nullopt)));
  // Takes a pointer to a bool member, so the same lambda lists the days for either flag.
  const auto flagged = [](const std::vector<CalendarGridDayCell>& shown,
                          bool CalendarGridDayCell::*flag) {
    std::vector<std::string> result;
    for (const auto& cell : shown) {
      if (cell.*flag) result.push_back(cell.key);
    }
    return result;
  };
  using Keys = std::vector<std::string>;
  EXPECT_EQ(flagged(today, &CalendarGridDayCell::isSelected), Keys{"2026-01-15"});
  EXPECT_EQ(flagged(today, &CalendarGridDayCell::isToday), Keys{"2026-01-15"});
  EXPECT_EQ(flagged(selected, &CalendarGridDayCell::isSelected), Keys{"2026-01-20"});
  EXPECT_EQ(flagged(selected, &CalendarGridDayCell::isToday), Keys{"2026-01-15"});
  // A position that exists but holds no selected date falls back to today, like having no
  // position.
  EXPECT_EQ(flagged(unselected, &CalendarGridDayCell::isSelected), Keys{"2026-01-15"});

  // In month mode the neighbouring months' days are out of the month; a
  // week across the turn of the month is all in.
  const auto outside = [](const std::vector<CalendarGridDayCell>& shown) {
    Keys result;
    for (const auto& cell : shown) {
      if (!cell.inMonth) result.push_back(cell.key);
    }
    return result;
  };
  const auto month = outside(today);
  // The 11 days outside are 29 to 31 December and 1 to 8 February: 3 + 8.
  ASSERT_EQ(month.size(), 42u - 31u);
  EXPECT_EQ(month.front(), "2025-12-29");
  EXPECT_EQ(month.back(), "2026-02-08");
  // This week holds three December days and four January days, so a month test applied to week
  // mode would show up here.
  const auto turn = cells(gridViewEntry(Mode::week, gridViewSnapshot(),
                                        gridViewPosition(Mode::week, "2025-12-29", std::nullopt)));
  EXPECT_EQ(keys(turn).back(), "2026-01-04");
  EXPECT_TRUE(outside(turn).empty());
}

TEST_F(GridWidgetView, EachCellGetsItsDayItsTotalAndTheTasksThatFit) {
  auto snapshot = gridViewSnapshot(5);
  // These totals differ from the five tasks each day holds, which shows that a cell's total comes
  // from the snapshot's own count and not from the length of the task list.
  gridDay(snapshot, "2026-01-14").calendarTotal = -2;
  gridDay(snapshot, "2026-01-13").calendarTotal = 9;
  // Removes the day itself rather than its tasks, to tell a missing day from an empty one. The
  // date still gets a cell, at index 4.
  std::erase_if(snapshot.days, [](const WidgetDay& day) { return day.date == "2026-01-16"; });
  const auto shown = cells(
      gridViewEntry(Mode::week, snapshot, gridViewPosition(Mode::week, "2026-01-12", std::nullopt)),
      60);  // three pill rows
  ASSERT_EQ(keys(shown),
            (std::vector<std::string>{"2026-01-12", "2026-01-13", "2026-01-14", "2026-01-15",
                                      "2026-01-16", "2026-01-17", "2026-01-18"}));
  // The total stays 5 although three tasks fit.
  EXPECT_EQ(shown[0].total, 5);
  EXPECT_EQ(shown[1].total, 9);
  EXPECT_EQ(shown[2].total, 0);  // a total below 1 counts 0
  ASSERT_EQ(shown[0].shownTasks.size(), 3u);
  // Fixture ids count from 0, so the suffix 2 is the day's third task: the first ones are kept, in
  // order.
  EXPECT_EQ(shown[0].shownTasks[2].id, "2026-01-12-2");
  EXPECT_FALSE(shown[4].day);  // the snapshot lacks the day
  EXPECT_EQ(shown[4].total, 0);
  EXPECT_TRUE(shown[4].shownTasks.empty());
  EXPECT_EQ(shown[6].reservedBottom, 34);
  // Of the 60 high row, 34 is kept for the add button; the remaining 26 holds one task.
  EXPECT_EQ(shown[6].shownTasks.size(), 1u);
  auto withoutSnapshot = gridViewEntry(Mode::week, snapshot);
  withoutSnapshot.snapshot.reset();
  EXPECT_TRUE(cells(withoutSnapshot).empty());
}

TEST_F(GridWidgetView, EachDayTheSnapshotHasSelectsItselfAndAPreviewNothing) {
  auto snapshot = gridViewSnapshot(1);
  std::erase_if(snapshot.days, [](const WidgetDay& day) { return day.date == "2026-01-16"; });
  const auto entry =
      gridViewEntry(Mode::week, snapshot, gridViewPosition(Mode::week, "2026-01-12", std::nullopt));
  for (const auto& cell : cells(entry)) {
    SCOPED_TRACE(cell.key);
    if (!cell.day) {
      EXPECT_FALSE(cell.select);
      continue;
    }
    // The same navigation the entry makes for the day.
    ASSERT_TRUE(cell.select);
    // Compares the values the two intents convert to, so the cell's intent must match the entry's
    // for that very date. The assertion above guards the dereference of the cell's intent.
    EXPECT_EQ(platform::widgetkit::intentValue(*cell.select),
              platform::widgetkit::intentValue(*entry.intent("select", cell.key)));
  }
  // Pins the missing day by index, because the loop accepts a cell without a day wherever it
  // stands.
  EXPECT_FALSE(cells(entry)[4].select);

  auto preview = entry;
  preview.preview = true;
  for (const auto& cell : cells(preview)) EXPECT_FALSE(cell.select) << cell.key;
}

TEST_F(GridWidgetView, TheWidgetsLinkOpensTheSelectedDayOrToday) {
  struct Case {
    const char* name;
    CalendarGridEntry entry;
    std::string url;
  };
  auto withoutSnapshot = gridViewEntry(Mode::month, gridViewSnapshot());
  withoutSnapshot.snapshot.reset();
  auto expired = gridViewEntry(Mode::month, gridViewSnapshot(),
                               gridViewPosition(Mode::month, "2026-01-01", "2026-01-20"));
  // validUntil is in milliseconds and the entry's date in seconds, hence the division. The entry
  // lands exactly on the end of validity, which already counts as not ready.
  expired.date = expired.snapshot->validUntil / 1000;
  const Case cases[] = {
      {"today", gridViewEntry(Mode::month, gridViewSnapshot()),
       calendarURL("date=2026-01-15&account=" + kGridAccount)},
      {"selected",
       gridViewEntry(Mode::week, gridViewSnapshot(),
                     gridViewPosition(Mode::week, "2026-01-19", "2026-01-20")),
       calendarURL("date=2026-01-20&account=" + kGridAccount)},
      // The state view keeps the link; an entry that is not ready links the date alone.
      {"expired", expired, calendarURL("date=2026-01-20")},
      {"no snapshot", withoutSnapshot, calendarURL("date=")},
  };
  for (const auto& c : cases) {
    const auto layout = draw(c.entry);
    EXPECT_EQ(layout.widgetURL, c.url) << c.name;
  }
  // Comes after the loop because it takes away the URL scheme that the links above need. The first
  // case is drawn again, so the scheme is the one thing that changed.
  const ScopedMainBundle noScheme("group.test.plenda", std::nullopt);
  EXPECT_FALSE(draw(cases[0].entry).widgetURL);
}

TEST_F(GridWidgetView, AnEntryThatIsNotReadyShowsTheStateView) {
  auto entry = gridViewEntry(Mode::month, gridViewSnapshot());
  entry.viewID.reset();
  // Makes sure the missing view ID is what keeps the entry from being ready, before looking at
  // what is drawn for it.
  ASSERT_EQ(entry.state(), ContentState::needsCalendarView);
  const auto layout = draw(entry);
  EXPECT_EQ(textNode(layout.root, "月视图小组件").text->text, "月视图小组件");
  EXPECT_EQ(textNode(layout.root, "请重新添加小组件").text->text, "请重新添加小组件");
  EXPECT_TRUE(navigation(layout.root, "select").empty());
  EXPECT_TRUE(labelled(layout.root, "添加事件").empty());
  // Clear of the widget's rounded corners: the grid's top margin, the list
  // widgets' other three.
  const auto& title = textNode(layout.root, "月视图小组件");
  EXPECT_GE(title.frame.x, 8);
  EXPECT_GE(title.frame.y, 6);
}

TEST_F(GridWidgetView, BackgroundAndPrivacyAroundTheContent) {
  auto snapshot = gridViewSnapshot();
  // With ten different colours, finding #000001 proves that the background took the surface colour
  // and no other palette entry.
  snapshot.calendarPalette = distinctPalette();
  const auto entry = gridViewEntry(Mode::month, snapshot);
  // Reads the first colour node inside the root's first child, which is expected to be the
  // container background.
  const auto background = [](const ui::WidgetLayout& layout) {
    return nodesOfKind(layout.root.children.at(0), ui::NodeKind::color).at(0)->color;
  };
  const auto full = draw(entry);
  ASSERT_EQ(full.root.children.at(0).kind, ui::NodeKind::containerBackground);
  EXPECT_EQ(background(full), widgetHexColor("#000001"));
  const auto tinted =
      draw(entry, environment(WidgetFamily::systemLarge, WidgetRenderingMode::accented));
  EXPECT_EQ(background(tinted), ui::Color::tertiaryFill());

  // Everything is private: where the host hides private content, no text
  // or drawing of the grid is left.
  auto redacting = environment();
  redacting.redactsPrivacySensitive = true;
  const auto hidden = draw(entry, redacting);
  // A node counts as visible when it has text, a symbol or a canvas and is not redacted.
  const auto shown = [](const ui::LayoutNode& node) {
    return (node.text || node.kind == ui::NodeKind::canvas || node.symbol) && !node.redacted;
  };
  // The ordinary drawing must have visible nodes, or finding none in the redacted one would prove
  // nothing.
  EXPECT_FALSE(findAll(full.root, shown).empty());
  EXPECT_TRUE(findAll(hidden.root, shown).empty());
}

}  // namespace
