/*
 * Sets tap behaviour on the placed node; hit testing merges with `and`, so an outer true can't
 * undo an inner false.
 */
#include "platform/ui/modifiers/modifier_node.h"

namespace platform::ui {

View View::allowsHitTesting(bool enabled) const {
  return attributeModifier(*this, nullptr, [enabled](LayoutNode& node) {
    node.allowsHitTesting = node.allowsHitTesting && enabled;
  });
}

View View::contentShape() const {
  return attributeModifier(*this, nullptr, [](LayoutNode& node) { node.contentShape = true; });
}

}  // namespace platform::ui
