#pragma once

#include "platform/ui/color.h"
#include "platform/ui/view.h"

namespace plenda {

// The checkbox picture of a to-do row, 18 by 18 points: a rounded square
// ring in `stroke` while open; when complete, a rounded square in `fill`
// with its check mark in `foreground` (in full colour) or cut out, showing
// what lies behind (monochrome). Hidden from accessibility: the control
// around it carries the label.
struct ListCompletionIcon {
  bool complete = false;
  platform::ui::Color stroke;
  platform::ui::Color fill;
  platform::ui::Color foreground;
  bool monochrome = false;

  platform::ui::View body() const;
};

}  // namespace plenda
