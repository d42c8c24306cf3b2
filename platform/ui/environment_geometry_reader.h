#pragma once

#include <functional>

#include "platform/ui/environment.h"
#include "platform/ui/view.h"

namespace platform::ui {

// A geometry reader whose content also reads the environment where it
// stands: it takes all it is offered and builds its content, once per
// placement, for that size and environment (the content of a view that
// depends on both its space and, say, its colour scheme or locale).
class EnvironmentGeometryReader : public View {
 public:
  explicit EnvironmentGeometryReader(std::function<View(Size, const EnvironmentValues&)> content);
};

}  // namespace platform::ui
