#pragma once

#include "platform/foundation/clock.h"
#include "widgets/grid/calendar_grid_entry.h"

namespace plenda {

// The grid's gallery and placeholder entry: a ready sample snapshot of the
// previous, current and next month of the device's calendar at `now`, with
// a few sample tasks and lunar labels. Reads and writes no file.
struct CalendarGridSample {
  static CalendarGridEntry entry(CalendarGridMode mode, bool showAddButton,
                                 double now = platform::foundation::now());

  // The lunar label of a day of a Chinese lunar month (1 to 30): "初一" ...
  // "初十", "十一" ... "二十", "廿一" ... "三十"; nothing for other numbers.
  static std::optional<std::string> lunarLabel(int lunarDay);
};

}  // namespace plenda
