/*
 * Turns a task's date key into a colour role and a short label, both relative to an instant given
 * by the caller. Both paths parse the key first and let the calendar confirm that the day exists.
 * The role then compares starts of days, while the label compares calendar years and day numbers.
 * A key that cannot be parsed is not an error: its role is dated and its label is the text itself.
 */
#include "widgets/lists/widget_list_date_formatter.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace plenda {
namespace {

using platform::foundation::Calendar;

struct ParsedDate {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t day = 0;
  double start = 0;  // the first instant of that day
};

// A whole decimal number: an optional "+" and then digits only, within the
// signed 64-bit range.
std::optional<std::int64_t> wholeNumber(std::string_view piece) {
  // std::from_chars accepts no leading plus, so it is removed here; a second one fails the digit
  // check.
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  for (const char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

bool fitsInt(std::int64_t value) {
  return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// Splits at each dash and skips empty pieces, so "2024-5-3" and "2024-05-03" give the same date.
// As the dash is the separator, no number read here is negative.
std::optional<ParsedDate> parseDateKey(std::string_view text, const Calendar& calendar) {
  std::vector<std::int64_t> numbers;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    const auto dash = text.find('-', begin);
    const auto end = dash == std::string_view::npos ? text.size() : dash;
    if (end > begin) {
      if (const auto number = wholeNumber(text.substr(begin, end - begin))) numbers.push_back(*number);
    }
    if (dash == std::string_view::npos) break;
    begin = dash + 1;
  }
  if (numbers.size() != 3) return std::nullopt;
  ParsedDate parsed{numbers[0], numbers[1], numbers[2], 0};
  // The calendar takes int, so larger values must be refused before the casts, which would
  // otherwise change them and ask for another day.
  if (!fitsInt(parsed.year) || !fitsInt(parsed.month) || !fitsInt(parsed.day)) return std::nullopt;
  const auto start =
      calendar.date(static_cast<int>(parsed.year), static_cast<int>(parsed.month), static_cast<int>(parsed.day));
  if (!start) return std::nullopt;
  // A day the calendar rolls over (a 30th of February, a 13th month) is no date.
  const auto back = calendar.components(*start);
  if (!back || back->year != parsed.year || back->month != parsed.month || back->day != parsed.day) {
    return std::nullopt;
  }
  parsed.start = *start;
  return parsed;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t civilDayNumber(std::int64_t year, std::int64_t month, std::int64_t day) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end.
  year -= month <= 2 ? 1 : 0;
  // Division truncates toward zero; subtracting 399 first rounds negative years down, so that
  // yearOfEra stays within 0 to 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days. For 1970-01-01 the year becomes 1969, era 4, yearOfEra
  // 369, dayOfYear 306 and dayOfEra 135080; 584388 + 135080 - 719468 gives 0.
  return era * 146097 + dayOfEra - 719468;
}

constexpr std::array<std::string_view, 7> kWeekdayNames{"日", "一", "二", "三", "四", "五", "六"};

}  // namespace

WidgetListDateRole WidgetListDateFormatter::role(const std::optional<std::string>& date, double relativeTo,
                                                 const Calendar& calendar, bool complete) {
  if (!date) return WidgetListDateRole::undated;
  const auto parsed = parseDateKey(*date, calendar);
  if (!parsed) return WidgetListDateRole::dated;
  const auto day = calendar.startOfDay(parsed->start);
  const auto reference = calendar.startOfDay(relativeTo);
  if (!day || !reference) return WidgetListDateRole::dated;
  // Tested without regard to complete, so a finished task of the reference day keeps this role;
  // only earlier days depend on complete.
  if (*day == *reference) return WidgetListDateRole::dueToday;
  if (*day < *reference && !complete) return WidgetListDateRole::overdue;
  return WidgetListDateRole::dated;
}

std::string WidgetListDateFormatter::label(const std::optional<std::string>& date, double relativeTo,
                                           const Calendar& calendar) {
  if (!date) return "没有日期";
  const auto parsed = parseDateKey(*date, calendar);
  if (!parsed) return *date;
  const std::string month = std::to_string(parsed->month) + "月" + std::to_string(parsed->day) + "日";
  const auto reference = calendar.components(relativeTo);
  // Decided before the relative words: seen from 2024-12-31, the key "2025-01-01" reads
  // "2025年1月1日" and not "明天".
  if (!reference || reference->year != parsed->year) return std::to_string(parsed->year) + "年" + month;

  // Both days are counted by their dates in the calendar, so a day that is
  // shorter or longer than 24 hours (or starts after a skipped midnight)
  // still counts as one.
  const auto days = civilDayNumber(parsed->year, parsed->month, parsed->day) -
                    civilDayNumber(reference->year, reference->month, reference->day);
  // Past days give a negative count and so show month and day. From 2024-02-28 to 2024-03-01 the
  // count is 2, as the leap day counts too.
  std::string text = days == 0 ? "今天" : days == 1 ? "明天" : days == 2 ? "后天" : month;
  const auto components = calendar.components(parsed->start);
  const int weekday = components ? components->weekday : 0;
  text += " 周";
  // Weekdays count from 1 for Sunday, so 4 picks index 3, "三". The range check keeps the 0 of a
  // failed lookup out of the table.
  if (weekday >= 1 && weekday <= 7) text += kWeekdayNames[static_cast<std::size_t>(weekday - 1)];
  return text;
}

}  // namespace plenda
