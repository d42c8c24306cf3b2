#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view.h"
#include "widgets/core/widget_snapshot.h"
#include "widgets/grid/calendar_grid_colors.h"
#include "widgets/grid/calendar_grid_day_layout.h"
#include "widgets/grid/calendar_grid_entry.h"

namespace plenda {

// One day of the grid: its background (today's or the plain surface), grid
// line and selection border; a header with the day number and one festival
// or lunar label (drawn on a canvas), the overflow count when it goes there
// and a rest-day or work-day badge; below it the task pills that fit, or a
// dash when the snapshot lacks the day. Beneath everything an invisible
// button over the whole cell selects the day. The root view computes every
// field; the cell only draws.
struct CalendarGridDayCell {
  double date = 0;  // the day shown (seconds since 1970)
  CalendarGridEntry entry;
  CalendarGridColors colors;
  double height = 0;          // of the cell's row
  double reservedBottom = 0;  // kept free for the add button: 34 or 0
  std::string key;            // "yyyy-MM-dd" of date
  std::optional<WidgetDay> day;
  bool isToday = false;
  bool isSelected = false;  // the selected day, or today when none is
  bool inMonth = true;      // always in week and fortnight mode
  std::int64_t total = 0;   // the day's calendar total, at least 0
  std::vector<WidgetTask> shownTasks;
  // What the cell's button runs; none when the day can't be selected.
  std::optional<SetCalendarGridPositionIntent> select;

  CalendarGridDayLayout layout() const;
  // The day's tasks that have no pill, at least 0.
  std::int64_t remaining() const;

  // The day canvas, the overflow count when not even one pill row fits,
  // and the badge.
  platform::ui::View dayHeader() const;
  // "+N" for the remaining tasks, or nothing (an empty view) when none.
  platform::ui::View overflow() const;
  platform::ui::View body() const;
};

}  // namespace plenda
