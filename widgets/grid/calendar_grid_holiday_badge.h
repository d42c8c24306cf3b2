#pragma once

#include <string>

#include "platform/ui/view.h"
#include "widgets/grid/calendar_grid_colors.h"

namespace plenda {

// The small disc in a day's header that marks a rest day ("休") or a work
// day (any other marker; the cell shows one only for "班").
struct CalendarGridHolidayBadge {
  static constexpr const char* kRestMarker = "休";
  static constexpr const char* kWorkMarker = "班";

  std::string marker;
  CalendarGridColors colors;

  // 11 by 11 points. Composited as one group, so that in monochrome the
  // rest-day character cut out of the disc shows the cell beneath it.
  platform::ui::View body() const;
};

}  // namespace plenda
