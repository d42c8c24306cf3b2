#include <algorithm>

#include "platform/ui/modifiers/modifier_node.h"

namespace platform::ui {
namespace {

std::optional<double> shrink(std::optional<double> offer, double by) {
  if (!offer) return std::nullopt;
  return std::max(0.0, *offer - by);
}

class PaddingNode final : public ModifierNode {
 public:
  PaddingNode(std::shared_ptr<const ViewNode> child, const EdgeInsets& insets)
      : ModifierNode(std::move(child)),
        insets_{clampLength(insets.top), clampLength(insets.leading), clampLength(insets.bottom),
                clampLength(insets.trailing)} {}

  Size measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    const Size child = this->child().sizeThatFits(inner(proposal), context.nested());
    return {child.width + horizontal(), child.height + vertical()};
  }

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    const LayoutContext nested = context.nested();
    const Size size = child().sizeThatFits(inner(ProposedSize::of(bounds.size())), nested);
    LayoutNode node;
    node.kind = NodeKind::padding;
    node.frame = bounds;
    node.append(placeChild(
        child(), {bounds.x + insets_.leading, bounds.y + insets_.top, size.width, size.height},
        nested));
    return node;
  }

 protected:
  bool measuresThrough() const override { return false; }

 private:
  double horizontal() const { return insets_.leading + insets_.trailing; }
  double vertical() const { return insets_.top + insets_.bottom; }
  ProposedSize inner(const ProposedSize& proposal) const {
    return {shrink(proposal.width, horizontal()), shrink(proposal.height, vertical())};
  }

  EdgeInsets insets_;
};

}  // namespace

View View::padding(const EdgeInsets& insets) const {
  return View(std::make_shared<PaddingNode>(node_, insets));
}

}  // namespace platform::ui
