#pragma once

#include <optional>
#include <vector>

#include "platform/ui/view.h"

namespace platform::ui {

// Children one below the other. A stack hands out its length in this order:
// the spacing between children (kDefaultSpacing when none is given), the
// minimum lengths of its spacers, then equal shares of the rest to the other
// children, higher layout priorities first and the least flexible first
// within a priority; the spacers share what is left equally. Empty views
// take neither place nor spacing.
class VStack : public View {
 public:
  VStack(HorizontalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
  explicit VStack(std::vector<View> children)
      : VStack(HorizontalAlignment::center, std::nullopt, std::move(children)) {}
};

// Children side by side, leading to trailing; see VStack.
class HStack : public View {
 public:
  HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
  explicit HStack(std::vector<View> children)
      : HStack(VerticalAlignment::center, std::nullopt, std::move(children)) {}
};

// Children on top of each other, later ones in front, each offered the whole
// proposal and aligned in the stack, which is as large as its largest child.
class ZStack : public View {
 public:
  ZStack(Alignment alignment, std::vector<View> children);
  explicit ZStack(std::vector<View> children) : ZStack(Alignment::center(), std::move(children)) {}
};

}  // namespace platform::ui
