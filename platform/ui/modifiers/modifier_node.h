#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/ui/view.h"

namespace platform::ui {

// A decorator around one child. By default it changes nothing: it measures,
// places and reports its child as is; subclasses adjust only what they own.
class ModifierNode : public ViewNode {
 public:
  explicit ModifierNode(std::shared_ptr<const ViewNode> child, bool remembersAnswers = false)
      : ViewNode(remembersAnswers), child_(std::move(child)) {}

  Answer measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    return child_->answer(proposal, context);
  }
  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    return child_->place(bounds, context);
  }
  double layoutPriority(const LayoutContext& context) const override {
    return child_->layoutPriority(context);
  }
  std::optional<double> spacerMinLength(const LayoutContext& context) const override {
    return child_->spacerMinLength(context);
  }
  bool isEmpty(const LayoutContext& context) const override { return child_->isEmpty(context); }

 protected:
  const ViewNode& child() const { return *child_; }

 private:
  std::shared_ptr<const ViewNode> child_;
};

// Marks the placed subtree with an attribute and leaves layout alone. When
// the child's node already carries an attribute that the new one cannot be
// merged with, the child is wrapped in a group node first, so the order of
// effects stays as written.
class AttributeModifier final : public ModifierNode {
 public:
  using Conflicts = std::function<bool(const LayoutNode&)>;
  using Apply = std::function<void(LayoutNode&)>;

  AttributeModifier(std::shared_ptr<const ViewNode> child, Conflicts conflicts, Apply apply)
      : ModifierNode(std::move(child)),
        conflicts_(std::move(conflicts)),
        apply_(std::move(apply)) {}

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    LayoutNode node = ModifierNode::place(bounds, context);
    if (conflicts_ && conflicts_(node)) {
      LayoutNode group;
      group.kind = NodeKind::group;
      group.frame = node.frame;
      group.children.push_back(std::move(node));
      node = std::move(group);
    }
    apply_(node);
    return node;
  }

 private:
  Conflicts conflicts_;
  Apply apply_;
};

inline View attributeModifier(const View& view, AttributeModifier::Conflicts conflicts,
                              AttributeModifier::Apply apply) {
  return View(
      std::make_shared<AttributeModifier>(view.node(), std::move(conflicts), std::move(apply)));
}

}  // namespace platform::ui
