#include "widgets/lists/calendar_agenda_layout.h"

#include <algorithm>
#include <cmath>

namespace plenda {
namespace {

// Whole rows of 18 points with 2 between them in `space` (which is not below
// 0), the last without its spacing; at most `limit`, so that a huge height
// cannot overflow the conversion.
std::int64_t rowsIn(double space, std::int64_t limit) {
  const double rows = std::floor((space + 2.0) / 20.0);
  return rows >= static_cast<double>(limit) ? limit : static_cast<std::int64_t>(rows);
}

// What is left of a height after `used` points; a height that is no number
// has nothing left.
double remaining(double height, double used) {
  const double left = height - used;
  return left > 0 ? left : 0;
}

}  // namespace

std::int64_t CalendarAgendaLayout::visibleCount(double height, std::int64_t total,
                                                std::int64_t available) {
  const std::int64_t items = std::max<std::int64_t>(total, 0);
  const std::int64_t limit = std::min(std::max<std::int64_t>(available, 0), items);
  // 22 points go to the header and its spacing.
  const std::int64_t fit = rowsIn(remaining(height, 22), limit);
  if (items <= fit) return fit;
  // A row's worth more goes to the "还有" line.
  return rowsIn(remaining(height, 42), limit);
}

}  // namespace plenda
