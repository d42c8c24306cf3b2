#pragma once

#include <optional>
#include <string_view>

namespace plenda {

// What a calendar grid shows: a month (six rows of seven days), one week, or
// two weeks. A month anchor is the first of its month, a week or fortnight
// anchor the first day of a week.
enum class CalendarGridMode { month, week, fortnight };

// "month", "week" or "fortnight".
std::string_view rawValue(CalendarGridMode mode);

// The mode of exactly one of the three raw values (case-sensitive, no
// trimming); nothing for any other text.
std::optional<CalendarGridMode> calendarGridMode(std::string_view rawValue);

}  // namespace plenda
