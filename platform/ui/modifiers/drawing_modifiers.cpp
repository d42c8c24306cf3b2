#include <algorithm>
#include <cmath>

#include "platform/ui/modifiers/modifier_node.h"

namespace platform::ui {

View View::opacity(double opacity) const {
  const double value = std::isnan(opacity) ? 1.0 : std::clamp(opacity, 0.0, 1.0);
  return attributeModifier(*this, nullptr, [value](LayoutNode& node) { node.opacity *= value; });
}

View View::blendMode(BlendMode mode) const {
  return attributeModifier(
      *this, [](const LayoutNode& node) { return node.blendMode != BlendMode::normal; },
      [mode](LayoutNode& node) { node.blendMode = mode; });
}

View View::compositingGroup() const {
  // A group made after a blend mode must isolate that blend, so it needs a
  // node of its own.
  return attributeModifier(
      *this, [](const LayoutNode& node) { return node.blendMode != BlendMode::normal; },
      [](LayoutNode& node) { node.compositingGroup = true; });
}

View View::shadow(const Color& color, double radius, double x, double y) const {
  const Shadow shadow{color, clampLength(radius), clampCoordinate(x), clampCoordinate(y)};
  return attributeModifier(
      *this,
      [](const LayoutNode& node) {
        return node.shadow.has_value() || node.blendMode != BlendMode::normal;
      },
      [shadow](LayoutNode& node) { node.shadow = shadow; });
}

View View::clipped(bool antialiased) const {
  // A clip outside a shadow also clips the shadow; inside, it must not.
  return attributeModifier(
      *this,
      [](const LayoutNode& node) { return node.clip.has_value() || node.shadow.has_value(); },
      [antialiased](LayoutNode& node) { node.clip = antialiased; });
}

}  // namespace platform::ui
