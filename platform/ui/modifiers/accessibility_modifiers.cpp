/*
 * Writes accessibility details onto the node a view has already been placed as, leaving its size
 * and position alone. The label has a node class of its own because it must look at the
 * environment, which the callbacks of attributeModifier don't receive.
 */
#include "platform/ui/modifiers/modifier_node.h"
#include "platform/ui/redaction.h"

namespace platform::ui {
namespace {

// A label is words: where the content is redacted, so is its label (left
// out of dumps).
class AccessibilityLabelNode final : public ModifierNode {
 public:
  AccessibilityLabelNode(std::shared_ptr<const ViewNode> child, std::string label)
      : ModifierNode(std::move(child)), label_(std::move(label)) {}

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    LayoutNode node = ModifierNode::place(bounds, context);
    // Written after the child is placed, so of two nested labels on one node the outer one wins.
    node.accessibility.label = label_;
    if (redactsContent(context.env())) node.redacted = true;
    return node;
  }

 private:
  std::string label_;
};

}  // namespace

View View::accessibilityLabel(std::string label) const {
  return View(std::make_shared<AccessibilityLabelNode>(node_, std::move(label)));
}

View View::accessibilityHidden(bool hidden) const {
  // Flags merge with `or`: hiding with false outside a hidden view leaves it hidden.
  return attributeModifier(*this, nullptr, [hidden](LayoutNode& node) {
    node.accessibility.hidden = node.accessibility.hidden || hidden;
  });
}

View View::accessibilityElement(AccessibilityChildBehavior children) const {
  // A second behaviour can't merge with the first, so it goes on a group around it.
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
