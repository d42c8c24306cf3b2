#pragma once

#include <functional>

#include "platform/ui/view.h"

namespace platform::ui {

// Takes all it is offered (an ideal of 10 by 10 when offered nothing) and
// builds its content for that size, placed at its top-leading corner.
class GeometryReader : public View {
 public:
  explicit GeometryReader(std::function<View(Size)> content);
};

// Builds its content from the environment where it stands, as a view reads
// the colour scheme, rendering mode or family from its environment. It lays
// out as its content does: in a stack an empty content takes no spacing, a
// spacer is a spacer and a layout priority counts.
class EnvironmentReader : public View {
 public:
  explicit EnvironmentReader(std::function<View(const EnvironmentValues&)> content);
};

}  // namespace platform::ui
