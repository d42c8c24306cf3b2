/*
 * Checks the text and role that a date string gets relative to a reference instant in a given
 * calendar, and how many rows a height holds. The date tests fix both calendar and instant, so
 * results don't hang on the machine's clock or zone. After a table of spellings they pin the year
 * end, days that aren't 24 hours long and the first weekday.
 */
#include "widgets/lists/widget_list_date_formatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "widgets/lists/widget_list_layout.h"

namespace {

using platform::foundation::Calendar;
using plenda::WidgetListDateFormatter;
using plenda::WidgetListDateRole;
using plenda::WidgetListLayout;

// Midday keeps the instant well inside its date. The result is dereferenced unchecked, so pass
// only days that exist in the calendar.
double noon(const Calendar& calendar, int year, int month, int day) {
  return *calendar.date(year, month, day, 12);
}

// `open` is the role expected when the last argument of role() is false, `done` when it is true.
// In the table below only overdue dates differ: 2025-03-09 goes from overdue to dated, while today
// stays dueToday.
struct LabelCase {
  const char* date;
  const char* label;
  WidgetListDateRole open;
  WidgetListDateRole done;
};

TEST(WidgetListDateFormatter, LabelsAndRolesAroundAMonday) {
  const auto calendar = Calendar::gregorian("Asia/Shanghai");
  const double reference = noon(calendar, 2025, 3, 10);  // a Monday
  // The reference day and the two after it get a word and the weekday, other days of that year
  // month, day and weekday, and days of another year the full date without a weekday. Yesterday
  // has no word of its own.
  const LabelCase cases[] = {
      {"2025-03-10", "今天 周一", WidgetListDateRole::dueToday, WidgetListDateRole::dueToday},
      {"2025-03-11", "明天 周二", WidgetListDateRole::dated, WidgetListDateRole::dated},
      {"2025-03-12", "后天 周三", WidgetListDateRole::dated, WidgetListDateRole::dated},
      {"2025-03-13", "3月13日 周四", WidgetListDateRole::dated, WidgetListDateRole::dated},
      {"2025-03-09", "3月9日 周日", WidgetListDateRole::overdue, WidgetListDateRole::dated},
      {"2025-12-31", "12月31日 周三", WidgetListDateRole::dated, WidgetListDateRole::dated},
      {"2026-01-02", "2026年1月2日", WidgetListDateRole::dated, WidgetListDateRole::dated},
      {"2024-12-31", "2024年12月31日", WidgetListDateRole::overdue, WidgetListDateRole::dated},
      // Loose spellings of a valid day read like the strict one.
      {"2025-3-9", "3月9日 周日", WidgetListDateRole::overdue, WidgetListDateRole::dated},
      {"2025--03--09", "3月9日 周日", WidgetListDateRole::overdue, WidgetListDateRole::dated},
      {"-2025-03-09-", "3月9日 周日", WidgetListDateRole::overdue, WidgetListDateRole::dated},
      {"+2025-+3-09", "3月9日 周日", WidgetListDateRole::overdue, WidgetListDateRole::dated},
      // Texts that name no day are shown as they are.
      {"2025-02-30", "2025-02-30", WidgetListDateRole::dated, WidgetListDateRole::dated},
      {"2025-13-01", "2025-13-01", WidgetListDateRole::dated, WidgetListDateRole::dated},
      {"2025-3", "2025-3", WidgetListDateRole::dated, WidgetListDateRole::dated},
      {"tomorrow", "tomorrow", WidgetListDateRole::dated, WidgetListDateRole::dated},
      {"2025-03-10-1", "2025-03-10-1", WidgetListDateRole::dated, WidgetListDateRole::dated},
      {"2025-03-1x", "2025-03-1x", WidgetListDateRole::dated, WidgetListDateRole::dated},
      {"99999999999999999999-03-10", "99999999999999999999-03-10", WidgetListDateRole::dated,
       WidgetListDateRole::dated},
      {"", "", WidgetListDateRole::dated, WidgetListDateRole::dated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(WidgetListDateFormatter::label(std::string(c.date), reference, calendar), c.label);
    EXPECT_EQ(WidgetListDateFormatter::role(std::string(c.date), reference, calendar, false), c.open);
    EXPECT_EQ(WidgetListDateFormatter::role(std::string(c.date), reference, calendar, true), c.done);
  }
  // A missing date has its own label and role, whereas text that names no day keeps its spelling
  // and counts as dated.
  EXPECT_EQ(WidgetListDateFormatter::label(std::nullopt, reference, calendar), "没有日期");
  EXPECT_EQ(WidgetListDateFormatter::role(std::nullopt, reference, calendar, false), WidgetListDateRole::undated);
}

TEST(WidgetListDateFormatter, AtAYearEndTheNextYearIsWrittenInFull) {
  const auto calendar = Calendar::gregorian("Asia/Shanghai");
  const double lateOnNewYearsEve = *calendar.date(2025, 12, 31, 23, 59, 59);
  EXPECT_EQ(WidgetListDateFormatter::label("2025-12-31", lateOnNewYearsEve, calendar), "今天 周三");
  // This is tomorrow, one second away, yet it gets the full date: a different year takes
  // precedence over the word for a near day.
  EXPECT_EQ(WidgetListDateFormatter::label("2026-01-01", lateOnNewYearsEve, calendar), "2026年1月1日");
  EXPECT_EQ(WidgetListDateFormatter::role("2026-01-01", lateOnNewYearsEve, calendar, false), WidgetListDateRole::dated);
  EXPECT_EQ(WidgetListDateFormatter::label("2025-12-30", lateOnNewYearsEve, calendar), "12月30日 周二");

  const double newYear = *calendar.date(2026, 1, 1);
  EXPECT_EQ(WidgetListDateFormatter::label("2025-12-31", newYear, calendar), "2025年12月31日");
  EXPECT_EQ(WidgetListDateFormatter::role("2025-12-31", newYear, calendar, false), WidgetListDateRole::overdue);
  EXPECT_EQ(WidgetListDateFormatter::label("2026-01-03", newYear, calendar), "后天 周六");
}

TEST(WidgetListDateFormatter, DaysAreCountedByDateAcrossDaylightSavingChanges) {
  // Santiago skips the midnight that starts 2025-09-07 (00:00 -> 01:00) and
  // repeats an hour of 2025-04-05; Berlin's spring day has 23 hours.
  const auto santiago = Calendar::gregorian("America/Santiago");
  const double beforeGap = *santiago.date(2025, 9, 6, 0, 30);
  EXPECT_EQ(WidgetListDateFormatter::label("2025-09-07", beforeGap, santiago), "明天 周日");
  EXPECT_EQ(WidgetListDateFormatter::label("2025-09-08", beforeGap, santiago), "后天 周一");
  const double gapDay = *santiago.date(2025, 9, 7, 1, 0);
  EXPECT_EQ(WidgetListDateFormatter::label("2025-09-07", gapDay, santiago), "今天 周日");
  EXPECT_EQ(WidgetListDateFormatter::role("2025-09-07", gapDay, santiago, false), WidgetListDateRole::dueToday);
  // From 01:00 on the 7th to the start of the 9th only 47 hours pass (23 + 24), so counting whole
  // 24-hour spans would give one day, not two.
  EXPECT_EQ(WidgetListDateFormatter::label("2025-09-09", gapDay, santiago), "后天 周二");
  const double longDay = *santiago.date(2025, 4, 5, 23, 30);
  EXPECT_EQ(WidgetListDateFormatter::label("2025-04-06", longDay, santiago), "明天 周日");

  const auto berlin = Calendar::gregorian("Europe/Berlin");
  const double lateBeforeSpring = *berlin.date(2025, 3, 29, 23, 30);
  // The 31st starts 23.5 hours after this instant (half an hour plus the 23-hour day), less than
  // one full day, but it is still two dates on.
  EXPECT_EQ(WidgetListDateFormatter::label("2025-03-31", lateBeforeSpring, berlin), "后天 周一");
  EXPECT_EQ(WidgetListDateFormatter::label("2025-04-01", lateBeforeSpring, berlin), "4月1日 周二");
}

TEST(WidgetListDateFormatter, TheWeekdayDoesNotDependOnTheFirstDayOfTheWeek) {
  auto calendar = Calendar::gregorian("UTC");
  const double reference = noon(calendar, 2025, 3, 10);
  // A weekday counted from the start of the week would change between the two settings.
  calendar.setFirstWeekday(2);
  EXPECT_EQ(WidgetListDateFormatter::label("2025-03-16", reference, calendar), "3月16日 周日");
  calendar.setFirstWeekday(1);
  EXPECT_EQ(WidgetListDateFormatter::label("2025-03-16", reference, calendar), "3月16日 周日");
}

TEST(WidgetListLayout, CapacityByHeight) {
  struct Row {
    // The height without the 12 that the loop adds before calling capacity().
    double h;
    int total;
    int rows;
  };
  // A total too large for the height can cost a row: at 150, six items get 6 rows but seven get 5.
  // A total of 0 or below acts like one that fits, and a negative height still gives 1.
  const Row table[] = {
      {0, 1, 1},   {62, 1, 1},   {62.9, 5, 1}, {63, 1, 2},    {63, 2, 2},   {63, 3, 1},   {80, 1, 2},
      {80, 9, 2},  {83, 3, 3},   {83, 4, 2},   {100, 1, 3},   {100, 50, 3}, {150, 6, 6},  {150, 7, 5},
      {200, 1, 8}, {200, 99, 8}, {300, 1, 13}, {300, 99, 13}, {150, 0, 6},  {150, -3, 6}, {-500, 4, 1},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(testing::Message() << "h=" << row.h << " total=" << row.total);
    EXPECT_EQ(WidgetListLayout::capacity(row.h + 12, row.total), row.rows);
  }
  // Converting NaN or a double beyond int's range to int is undefined behaviour, so capacity() has
  // to settle these inputs first: NaN gives the minimum, huge heights saturate.
  EXPECT_EQ(WidgetListLayout::capacity(std::nan(""), 3), 1);
  EXPECT_EQ(WidgetListLayout::capacity(std::numeric_limits<double>::infinity(), 3), std::numeric_limits<int>::max());
  EXPECT_EQ(WidgetListLayout::capacity(1e300, 3), std::numeric_limits<int>::max());
}

}  // namespace
