/*
 * Holds two modifiers that change how a view takes part in sharing out space: one keeps a child at
 * its ideal length along chosen axes, the other replaces the layout priority it reports.
 */
#include <cmath>

#include "platform/ui/modifiers/modifier_node.h"

namespace platform::ui {
namespace {

// Offers nothing along the fixed axes, so the child takes its ideal length.
class FixedSizeNode final : public ModifierNode {
 public:
  FixedSizeNode(std::shared_ptr<const ViewNode> child, bool horizontal, bool vertical)
      : ModifierNode(std::move(child)), horizontal_(horizontal), vertical_(vertical) {}

  // Whatever is offered along a fixed axis, the child is offered nothing.
  Answer measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    Answer answer = child().answer(inner(proposal), context.nested());
    // The child never sees the offer on this axis, so its answer holds for any offer.
    if (horizontal_) answer.width = OfferRange::any();
    if (vertical_) answer.height = OfferRange::any();
    return answer;
  }

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    const LayoutContext nested = context.nested();
    // Measured as in measure, so a child with an ideal width of 140 keeps it in bounds 100 wide
    // and is centred over them.
    const Size size = child().sizeThatFits(inner(ProposedSize::of(bounds.size())), nested);
    LayoutNode node;
    node.kind = NodeKind::frame;
    node.frame = bounds;
    node.append(placeChild(child(), alignedRect(size, bounds, Alignment::center()), nested));
    return node;
  }

 private:
  ProposedSize inner(const ProposedSize& proposal) const {
    return {horizontal_ ? std::nullopt : proposal.width,
            vertical_ ? std::nullopt : proposal.height};
  }

  bool horizontal_;
  bool vertical_;
};

class LayoutPriorityNode final : public ModifierNode {
 public:
  // NaN or infinite priorities become 0, which keeps comparisons between priorities meaningful.
  LayoutPriorityNode(std::shared_ptr<const ViewNode> child, double priority)
      : ModifierNode(std::move(child)), priority_(std::isfinite(priority) ? priority : 0) {}
  // Doesn't consult the child, so the outermost of nested priorities counts.
  double layoutPriority(const LayoutContext&) const override { return priority_; }

 private:
  double priority_;
};

}  // namespace

View View::fixedSize(bool horizontal, bool vertical) const {
  return View(std::make_shared<FixedSizeNode>(node_, horizontal, vertical));
}

View View::layoutPriority(double priority) const {
  return View(std::make_shared<LayoutPriorityNode>(node_, priority));
}

}  // namespace platform::ui
