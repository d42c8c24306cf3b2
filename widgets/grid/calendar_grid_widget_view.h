#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/view.h"
#include "widgets/grid/calendar_grid_colors.h"
#include "widgets/grid/calendar_grid_day_cell.h"
#include "widgets/grid/calendar_grid_entry.h"

namespace plenda {

// The calendar grid widget's view: the state view while the entry is not
// ready, else the header, the weekday row and a grid of day cells (six
// weeks, one week or two), with the floating add button over it. Around
// either: the widget's background, the snapshot's time zone, the privacy
// marking and the widget's link. It reads the rendering mode and colour
// scheme from its environment and computes everything the cells show.
struct CalendarGridWidgetView {
  static constexpr const char* kTitle = "月视图小组件";
  // Kept free at the bottom of the last day's cell for the add button.
  static constexpr double kAddButtonRoom = 34;

  CalendarGridEntry entry;

  // The seven weekday names from the snapshot's first weekday: Monday
  // first when weekStartDay is 1, Sunday first otherwise.
  static std::array<std::string_view, 7> weekdayNames(std::int64_t weekStartDay);
  // Rows of the day grid: 6 for a month, 1 for a week, 2 for a fortnight.
  static int rows(CalendarGridMode mode);

  // The cells of the visible dates, in order, for rows of this height;
  // none without a snapshot.
  std::vector<CalendarGridDayCell> dayCells(const CalendarGridColors& colors,
                                            double rowHeight) const;
  // The day grid filling `size`: rows of seven cells.
  platform::ui::View dayGrid(const CalendarGridColors& colors, platform::ui::Size size) const;
  // The ready grid: header, weekday row, day grid, and the add button.
  platform::ui::View gridContent(const CalendarGridColors& colors) const;
  platform::ui::View body() const;
};

}  // namespace plenda
