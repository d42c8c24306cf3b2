#include "platform/ui/modifiers/modifier_node.h"

namespace platform::ui {

View View::accessibilityLabel(std::string label) const {
  return attributeModifier(*this, nullptr, [label = std::move(label)](LayoutNode& node) {
    node.accessibility.label = label;
  });
}

View View::accessibilityHidden(bool hidden) const {
  return attributeModifier(*this, nullptr, [hidden](LayoutNode& node) {
    node.accessibility.hidden = node.accessibility.hidden || hidden;
  });
}

View View::accessibilityElement(AccessibilityChildBehavior children) const {
  return attributeModifier(
      *this, [](const LayoutNode& node) { return node.accessibility.children.has_value(); },
      [children](LayoutNode& node) { node.accessibility.children = children; });
}

View View::accessibilitySelected(bool selected) const {
  return attributeModifier(*this, nullptr, [selected](LayoutNode& node) {
    node.accessibility.selected = node.accessibility.selected || selected;
  });
}

}  // namespace platform::ui
