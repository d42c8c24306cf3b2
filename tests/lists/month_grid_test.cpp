/*
 * Tests MonthGrid, first as data and then as a laid-out view. The data tests check the cells,
 * weekday labels, selection and disc size that the grid computes from an entry's date and
 * snapshot. The view tests lay out its body and look for discs, rings, dots, buttons and colours
 * in the node tree. Circles serve both as today's disc and as item dots, so queries tell them
 * apart by width where both can occur. As the grid reads a decoded entry, the snapshot JSON has to
 * be edited before calendarEntry is called.
 */
#include "widgets/lists/month_grid.h"

#include <gtest/gtest.h>

#include "platform/ui/hit_testing.h"
#include "tests/lists/list_views_fixture.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetRenderingMode;
using plenda::MonthCell;
using plenda::MonthGrid;
using plenda::PlendaEntry;
using namespace plenda::testing;

// Builds grids for any month, although the sample snapshot itself is about January 2026.
class MonthGridTest : public ListViewsTest {
 protected:
  // A grid at noon of `date` (Shanghai) with weeks starting on `weekStartDay`.
  static MonthGrid grid(const std::string& date, int weekStartDay = 1, bool compact = true) {
    JSONValue snapshot = sampleSnapshot();
    member(snapshot, "weekStartDay") = weekStartDay;
    PlendaEntry entry = calendarEntry(snapshot);
    // The date is built with the snapshot's own calendar, so that noon and the day mean the same
    // to the test and to the grid.
    const auto calendar = entry.snapshot->calendar();
    // The fixed offsets need a zero-padded date: in 2026-03-10 the month is at 5 and the day at 8.
    entry.date = *calendar.date(std::stoi(date.substr(0, 4)), std::stoi(date.substr(5, 2)),
                                std::stoi(date.substr(8, 2)), 12);
    return MonthGrid{entry, compact};
  }
  static std::vector<std::string> keys(const std::vector<MonthCell>& cells) {
    std::vector<std::string> result;
    for (const auto& cell : cells) result.push_back(cell.key);
    return result;
  }
};

TEST_F(MonthGridTest, WholeWeeksWithBlanksBeforeAndAfter) {
  struct Case {
    const char* date;
    int weekStartDay;
    std::size_t cells;
    std::size_t leading;
  };
  // The cell count is the leading blanks plus the days, rounded up to whole weeks. March 2026 from
  // Monday has 6 + 31 = 37, which makes 42, while from Sunday it has 0 + 31, which makes 35.
  // January 2026 has 3 + 31 = 34, which makes 35.
  const Case cases[] = {
      {"2027-02-10", 1, 28, 0},  // 28 days from a Monday
      {"2026-02-10", 0, 28, 0},  // 28 days from a Sunday
      {"2026-03-10", 1, 42, 6},  // 31 days from a Sunday, weeks from Monday
      {"2026-03-10", 0, 35, 0},  // weeks from Sunday
      {"2026-03-10", 2, 35, 0},  // any other start day is Sunday
      {"2026-03-10", 7, 35, 0},  // only 1 means Monday
      {"2026-01-15", 1, 35, 3},  // the sample's month, from a Thursday
  };
  for (const auto& c : cases) {
    const auto month = grid(c.date, c.weekStartDay);
    const auto cells = month.cells();
    // Must stop the test on a mismatch, since the cells are indexed below.
    ASSERT_EQ(cells.size(), c.cells) << c.date << " from " << c.weekStartDay;
    EXPECT_EQ(month.weeks().size(), c.cells / 7);
    // A blank is recognised by day 0 and a missing date. Its key comes from its position, which
    // keeps the keys of blanks distinct.
    for (std::size_t i = 0; i < c.leading; ++i) {
      EXPECT_EQ(cells[i].key, "empty-" + std::to_string(i));
      EXPECT_EQ(cells[i].day, 0);
      EXPECT_FALSE(cells[i].date);
    }
    EXPECT_EQ(cells[c.leading].day, 1) << c.date;
    // The first eight characters are the year and month with their hyphens, so adding 01 gives the
    // key of the first day.
    EXPECT_EQ(cells[c.leading].key, std::string(c.date).substr(0, 8) + "01");
  }
}

TEST_F(MonthGridTest, TrailingBlanksContinueTheIndex) {
  // April 2026 has 30 days and starts on a Wednesday: two blanks from Monday.
  const auto cells = grid("2026-04-10").cells();
  // 2 + 30 = 32 cells are filled up to 35. The last day is at index 2 + 30 - 1 = 31, so the
  // trailing blanks are numbered from 32 and cannot clash with the leading 0 and 1.
  ASSERT_EQ(cells.size(), 35u);
  EXPECT_EQ(keys({cells.begin(), cells.begin() + 2}),
            (std::vector<std::string>{"empty-0", "empty-1"}));
  EXPECT_EQ(cells[31].key, "2026-04-30");
  EXPECT_EQ(keys({cells.begin() + 32, cells.end()}),
            (std::vector<std::string>{"empty-32", "empty-33", "empty-34"}));
}

TEST_F(MonthGridTest, WeekdayLabelsFollowTheFirstWeekday) {
  using Labels = std::array<std::string_view, 7>;
  EXPECT_EQ(grid("2026-01-15", 1).weekdays(), (Labels{"一", "二", "三", "四", "五", "六", "日"}));
  // Only 1 selects Monday. Other values, even 7, fall back to Sunday instead of shifting the
  // labels.
  for (const int start : {0, 2, 7}) {
    EXPECT_EQ(grid("2026-01-15", start).weekdays(),
              (Labels{"日", "一", "二", "三", "四", "五", "六"}));
  }
  // An entry without a snapshot must not crash the grid: the labels use the Sunday order and there
  // are no cells to draw.
  const MonthGrid withoutSnapshot{PlendaEntry{}, true};
  EXPECT_EQ(withoutSnapshot.weekdays().front(), "日");
  EXPECT_TRUE(withoutSnapshot.cells().empty());
}

TEST_F(MonthGridTest, TodaySelectionAndCounts) {
  JSONValue snapshot = sampleSnapshot();
  // A reference into the snapshot: the changed total and the added day have to be in place before
  // the entry is decoded from it.
  auto& days = *member(snapshot, "days").array();
  member(days[1], "calendarTotal") = 2;       // 2026-01-16
  JSONValue again = sampleDay("2026-01-16");  // a second listing of a day is never looked at
  member(again, "calendarTotal") = 9;
  days.push_back(again);
  PlendaEntry entry = calendarEntry(snapshot);
  auto cells = MonthGrid{entry, true}.cells();
  // Captures cells by reference so that the same lambda reads the new cells assigned further down.
  // The key must exist, because the result of the search is dereferenced without a check.
  const auto find = [&cells](const std::string& key) {
    return *std::find_if(cells.begin(), cells.end(),
                         [&](const MonthCell& c) { return c.key == key; });
  };
  EXPECT_TRUE(find("2026-01-15").isToday);
  EXPECT_TRUE(find("2026-01-15").isSelected);  // no selection: today
  EXPECT_EQ(find("2026-01-16").count, 2);
  EXPECT_EQ(find("2026-01-17").count, 0);

  // An explicit selection replaces the fallback to today but leaves the today mark where it is.
  entry.selectedCalendarDateKey = "2026-01-20";
  cells = MonthGrid{entry, true}.cells();
  EXPECT_TRUE(find("2026-01-15").isToday);
  EXPECT_FALSE(find("2026-01-15").isSelected);
  EXPECT_TRUE(find("2026-01-20").isSelected);
}

TEST_F(MonthGridTest, CompactDiameter) {
  struct Case {
    double width, height;
    std::size_t rows;
    double diameter;
  };
  // The height loses 14 before it is shared among the rows, and the smaller of row and column
  // loses 2. For 150 by 120 with 5 rows, the row is (120 - 14) / 5 = 21.2 and the column 150 / 7 =
  // 21.43, which gives 19.2. The result is held between 12 and 20, and zero rows must give 12 too,
  // not a division by zero.
  const Case cases[] = {
      {150, 120, 5, 19.2},                  // the column (21.43) is wider than the row (21.2)
      {150, 120, 6, (120 - 14) / 6.0 - 2},  // 15.67
      {10, 10, 5, 12},                      // no room: the smallest disc
      {0, 0, 0, 12},                        // no weeks at all
      {1000, 1000, 4, 20},                  // plenty of room: the largest
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(MonthGrid::compactDiameter(c.width, c.height, c.rows), c.diameter, 1e-9)
        << c.width << "x" << c.height << " " << c.rows;
  }
}

TEST_F(MonthGridTest, DiscAndNumberSizes) {
  struct Case {
    bool compact;
    ui::Size size;
    double diameter;
    double fontSize;
  };
  // In compact size the number is 0.7 of the disc but at least 10: a disc of 12 would give 8.4 and
  // is raised to 10, one of 20 gives 14. The larger style has a disc of 19 and a number of 12.
  const Case cases[] = {
      {true, {150, 120}, 19.2, 19.2 * 0.7},
      {true, {40, 40}, 12, 10},
      {true, {600, 600}, 20, 14},
      {false, {300, 200}, 19, 12},
  };
  for (const auto& c : cases) {
    auto month = grid("2026-01-15");
    month.compact = c.compact;
    const auto layout = layOut(month.body(), c.size, environment());
    const auto discs = findAll(layout.root, [](const ui::LayoutNode& node) {
      // The width limit leaves out the item dots, which are circles of 2 or 3 points.
      return node.shape && node.shape->name == "circle" && node.frame.width > 3;
    });
    ASSERT_EQ(discs.size(), 1u);  // today's
    EXPECT_NEAR(discs[0]->frame.width, c.diameter, 1e-9);
    const auto& today = textNode(layout.root, "15");
    EXPECT_NEAR(today.text->font.size, c.fontSize, 1e-9);
    EXPECT_EQ(today.text->font.weight, ui::FontWeight::bold);
    EXPECT_EQ(today.text->font.design, ui::FontDesign::rounded);
    // The day after today shows that the bold weight marks today and is not the style of the grid.
    EXPECT_EQ(textNode(layout.root, "16").text->font.weight, ui::FontWeight::regular);
  }
}

TEST_F(MonthGridTest, RingOnTheSelectedDayAndDotsUnderDaysWithItems) {
  JSONValue snapshot = sampleSnapshot();
  member(element(member(snapshot, "days"), 1), "calendarTotal") = 1;  // 2026-01-16
  PlendaEntry entry = calendarEntry(snapshot);
  entry.selectedCalendarDateKey = "2026-01-16";
  for (const bool compact : {true, false}) {
    // The grid is large enough for the upper limit: (200 - 14) / 5 - 2 = 35.2 is cut to 20, the
    // ring width expected in compact size.
    const auto layout = layOut(MonthGrid{entry, compact}.body(), {300, 200}, environment());
    const auto rings = findAll(layout.root, [](const ui::LayoutNode& node) {
      return node.shape && node.shape->name == "roundedRectangle";
    });
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0]->shape->mode, ui::ShapeContent::Mode::stroke);
    EXPECT_EQ(rings[0]->color, hex(0x11abac));
    EXPECT_EQ(rings[0]->frame.width, compact ? 20 : 19);
    const auto& sixteen = textNode(layout.root, "16");
    // Centres are compared, not edges, because the ring and the number differ in width.
    EXPECT_NEAR(rings[0]->frame.x + rings[0]->frame.width / 2,
                sixteen.frame.x + sixteen.frame.width / 2, 1e-9);
    // The dots: a 2-point one in compact size, else a 3-point one under every
    // day, clear unless the day has items.
    const auto dots = findAll(layout.root, [compact](const ui::LayoutNode& node) {
      return node.shape && node.shape->name == "circle" && node.frame.width == (compact ? 2 : 3);
    });
    // The dots differ in colour, not in presence, outside compact size, so counting the nodes
    // would not show which days have items.
    const auto visible = std::count_if(dots.begin(), dots.end(), [](const ui::LayoutNode* node) {
      return !node->color->isInvisible();
    });
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(dots.size(), compact ? 1u : 35u);  // blanks keep theirs too
  }
}

TEST_F(MonthGridTest, DaysOfALiveGridAreButtonsThatSelectThem) {
  JSONValue snapshot = sampleSnapshot();
  const PlendaEntry entry = calendarEntry(snapshot);
  const auto layout = layOut(MonthGrid{entry, true}.body(), {200, 150}, environment());
  const auto buttons = nodesOfKind(layout.root, ui::NodeKind::button);
  // January has 31 days, and the four blanks of its 35 cells get no button. Button n therefore
  // belongs to day n + 1: index 14 is the 15th and index 15 the 16th.
  ASSERT_EQ(buttons.size(), 31u);
  const auto& first = *buttons[0];
  EXPECT_EQ(first.accessibility.label, "查看 2026-01-01 的日程");
  EXPECT_FALSE(first.accessibility.selected);
  EXPECT_TRUE(buttons[14]->accessibility.selected);  // today, selected without a choice
  // The tap carries the account, the view id, the month and the time zone besides the date. The
  // comparison covers the whole object, so an added or missing key fails too.
  const JSONValue parameters = JSONValue::Object{{"accountKey", kAccountKey},
                                                 {"viewID", kViewID},
                                                 {"date", "2026-01-16"},
                                                 {"month", "2026-01"},
                                                 {"timeZone", "Asia/Shanghai"}};
  EXPECT_EQ(buttons[15]->intent->type, "SelectCalendarDateIntent");
  EXPECT_EQ(buttons[15]->intent->parameters, parameters);
  // The whole cell takes the tap, not only its number.
  const auto& cell = buttons[15]->frame;
  // A point 1 in from the corner of the cell lies away from the centred number, so a hit there
  // proves that the empty part reacts.
  const auto hit = ui::hitTest(layout, {cell.x + 1, cell.y + 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->intent, buttons[15]->intent);
}

TEST_F(MonthGridTest, NoButtonsInAPreviewOrWithoutAValidViewID) {
  JSONValue snapshot = sampleSnapshot();
  PlendaEntry preview = calendarEntry(snapshot);
  preview.preview = true;
  PlendaEntry invalid = calendarEntry(snapshot);
  invalid.calendarViewID = "not-a-uuid";
  PlendaEntry expired = calendarEntry(snapshot);
  expired.date = kNow + 2 * 86400;
  // Three separate reasons to be inert: a preview, a view id that is not a UUID, and a date past
  // the snapshot's validity.
  for (const auto& entry : {preview, invalid, expired}) {
    const auto layout = layOut(MonthGrid{entry, true}.body(), {200, 150}, environment());
    EXPECT_TRUE(nodesOfKind(layout.root, ui::NodeKind::button).empty());
    // The labels have to go as well, since a day that cannot be tapped must not be announced as
    // something to open.
    EXPECT_TRUE(findAll(layout.root, [](const ui::LayoutNode& node) {
                  return node.accessibility.label.has_value();
                }).empty());
  }
}

TEST_F(MonthGridTest, ColoursAndTheCutOutOfToday) {
  JSONValue snapshot = sampleSnapshot();
  // Only this copy has a palette. Cases without one use a fresh sample and so check the built-in
  // colours.
  member(snapshot, "calendarPalette") = calendarPalette();
  struct Case {
    bool palette;
    ui::ColorScheme scheme;
    WidgetRenderingMode mode;
    ui::Color accent, number, label;
    ui::BlendMode todayBlend;
  };
  const auto white = ui::Color::white();
  // In full colour a palette overrides the built-in colours of either scheme. Vibrant mode
  // overrides the palette in turn and uses the primary and secondary system colours.
  const Case cases[] = {
      {false, ui::ColorScheme::light, WidgetRenderingMode::fullColor, hex(0x11abac), hex(0x242424),
       hex(0x616161), ui::BlendMode::normal},
      {false, ui::ColorScheme::dark, WidgetRenderingMode::fullColor, hex(0x11abac), hex(0xffffff),
       hex(0xadadad), ui::BlendMode::normal},
      {true, ui::ColorScheme::dark, WidgetRenderingMode::fullColor, hex(0x000006), hex(0x000003),
       hex(0x000004), ui::BlendMode::normal},
      {true, ui::ColorScheme::light, WidgetRenderingMode::vibrant, ui::Color::primary(),
       ui::Color::primary(), ui::Color::secondary(), ui::BlendMode::destinationOut},
  };
  for (const auto& c : cases) {
    const PlendaEntry entry = calendarEntry(c.palette ? snapshot : sampleSnapshot());
    const auto layout =
        layOut(MonthGrid{entry, true}.body(), {200, 150}, environment(c.scheme, c.mode));
    // No width limit is needed here: the compact grid draws no dot for a day without items, so the
    // one circle is today's disc.
    const auto disc = findAll(layout.root, [](const ui::LayoutNode& node) {
      return node.shape && node.shape->name == "circle";
    });
    ASSERT_EQ(disc.size(), 1u);
    EXPECT_EQ(disc[0]->color, c.accent);
    EXPECT_EQ(textNode(layout.root, "16").color, c.number);
    EXPECT_EQ(textNode(layout.root, "一").color, c.label);
    const auto& today = textNode(layout.root, "15");
    // The number stays white even in vibrant mode. With the destinationOut blend its opacity
    // erases the disc beneath, so its colour is not seen there.
    EXPECT_EQ(today.color, white);
    const auto cutOut = findAll(layout.root, [](const ui::LayoutNode& node) {
      return node.blendMode == ui::BlendMode::destinationOut;
    });
    EXPECT_EQ(cutOut.size(), c.todayBlend == ui::BlendMode::destinationOut ? 1u : 0u);
    const auto groups =
        findAll(layout.root, [](const ui::LayoutNode& node) { return node.compositingGroup; });
    // The group confines the erasing to the disc. Without it, the cut-out would also remove
    // whatever is drawn behind the grid.
    ASSERT_EQ(groups.size(), 1u);  // today's disc with its number
    // Compares addresses, not texts: the first text in the group has to be the very node found as
    // today's number.
    EXPECT_EQ(nodesOfKind(*groups[0], ui::NodeKind::text).at(0), &today);
  }
}

}  // namespace
