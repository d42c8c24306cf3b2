#pragma once

#include <cstdint>

namespace plenda {

// How many rows the calendar overview's agenda shows in a height: a 16-point
// header and 6 points below it, rows of 18 points 2 apart, and, when not
// every item fits, a "还有" line of 14 points with 6 above it. At most
// `available` rows (the tasks sent) and `total` (the day's count); never
// negative.
struct CalendarAgendaLayout {
  static std::int64_t visibleCount(double height, std::int64_t total, std::int64_t available);
};

}  // namespace plenda
