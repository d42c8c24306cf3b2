#pragma once

#include "platform/ui/font.h"

namespace plenda {

// The sizes of one day cell of the grid, from the grid's mode, the cell's
// height and the height kept free at its bottom for the add button: its
// header, its pills and how many pill rows fit. Lengths are points.
struct CalendarGridDayLayout {
  bool monthMode = false;
  double height = 0;
  double reservedBottom = 0;

  // A month cell lower than 25 points: smaller header, pills and gaps.
  bool compact() const;
  double headerHeight() const;  // 10 compact, else 12
  // 11 in week and fortnight; 8 compact; else a third of the height less
  // 16, from 8 to 11.
  double pillHeight() const;
  double pillSpacing() const;  // 0.5 compact, else 1
  // The system font at pill height / 1.2 - 0.1, from 7 to 9 points.
  platform::ui::Font pillFont() const;

  // How many pill rows fit below the header (and its top padding) above the
  // reserved bottom: 0 to 8. A height that is not finite fits none.
  int capacity() const;
};

}  // namespace plenda
