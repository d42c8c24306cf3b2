#pragma once

#include <string>

#include "platform/ui/view.h"

namespace platform::ui {

// A named symbol, sized by the inherited font (a text style such as title 2
// works too) and drawn in the inherited foreground. It keeps its size
// whatever it is offered.
class Image : public View {
 public:
  explicit Image(std::string systemName);
};

// A symbol and a title side by side, centred on each other, both in the
// inherited font and foreground.
class Label : public View {
 public:
  Label(std::string title, std::string systemImage);
};

inline constexpr double kLabelSpacing = 5;

}  // namespace platform::ui
