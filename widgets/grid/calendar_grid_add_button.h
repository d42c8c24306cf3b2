#pragma once

#include "platform/ui/view.h"
#include "widgets/grid/calendar_grid_colors.h"
#include "widgets/grid/calendar_grid_entry.h"

namespace plenda {

// The floating round button at the grid's bottom-trailing corner that opens
// the host's form for a new event on the selected day.
struct CalendarGridAddButton {
  CalendarGridEntry entry;
  CalendarGridColors colors;

  // A plus in an accent disc, 26 by 26 points with a soft shadow; in
  // monochrome the plus is cut out of a primary disc, without shadow.
  platform::ui::View icon() const;
  // In a preview the icon alone, neither a link nor read by accessibility;
  // otherwise a link to the new event, or nothing (an empty view) when the
  // host's URL scheme is not configured.
  platform::ui::View body() const;
};

}  // namespace plenda
