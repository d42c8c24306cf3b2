#pragma once

#include <optional>
#include <string>

#include "platform/ui/view.h"
#include "widgets/grid/calendar_grid_colors.h"
#include "widgets/grid/calendar_grid_entry.h"

namespace plenda {

// The grid's first row: the shown period's title between an arrow to the
// previous period and one to the next. An arrow is a button running the
// grid's navigation when that period is covered by the snapshot and the
// entry can build the intent; otherwise a dimmed, inert arrow in the same
// place, so the title never moves.
struct CalendarGridHeader {
  CalendarGridEntry entry;
  CalendarGridColors colors;

  // The anchor of the period one before (direction -1) or after (+1) the
  // shown one, when the snapshot covers it; nothing without a snapshot.
  std::optional<std::string> target(int direction) const;
  // One side: the left (previous) one for a negative direction, else the
  // right (next) one.
  platform::ui::View navigation(int direction) const;
  platform::ui::View body() const;
};

}  // namespace plenda
