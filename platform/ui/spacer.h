#pragma once

#include <optional>

#include "platform/ui/view.h"

namespace platform::ui {

// Flexible space along the axis of the stack it stands in, never shorter
// than its minimum length (kDefaultSpacing when none is given). Across that
// axis it takes no room.
class Spacer : public View {
 public:
  explicit Spacer(std::optional<double> minLength = std::nullopt);
};

}  // namespace platform::ui
