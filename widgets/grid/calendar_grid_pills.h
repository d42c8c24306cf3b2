#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/view.h"
#include "widgets/core/widget_snapshot.h"
#include "widgets/grid/calendar_grid_entry.h"

namespace plenda {

// The tasks of one day cell as a column of coloured, rounded pills with
// their titles, drawn on one canvas, and over it a column of invisible rows
// of the same geometry, one per pill, that carry the taps (a link to the
// task) and what accessibility reads. The last row also holds the count of
// the day's further tasks, in a gap cut from the last pill. Rows, and
// which of them is the last, go by position.
struct CalendarGridPills {
  std::vector<WidgetTask> tasks;  // not empty
  CalendarGridEntry entry;
  std::string dateKey;
  double height = 11;  // of one pill
  double spacing = 1;  // between pills
  bool monochrome = false;
  platform::ui::Font font;
  platform::ui::Color accent = platform::ui::Color::primary();
  std::int64_t remaining = 0;  // the day's tasks without a pill

  // The invisible, tappable area of one task's row.
  platform::ui::View titleLink(const WidgetTask& task) const;
  // "+N" for the remaining tasks, framed to the pill height.
  platform::ui::View count() const;
  // The canvas and, over it, the rows.
  platform::ui::View body() const;

  // What accessibility reads for a task: its title, after "已完成：" when done.
  static std::string accessibilityLabel(const WidgetTask& task);
};

}  // namespace plenda
