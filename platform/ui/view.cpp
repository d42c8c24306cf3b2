/*
 * Provides the nodes behind empty and plain colour views, and the remembered route by which a node
 * answers a proposal. The View constructors here put a node behind every view they make, falling
 * back to one shared empty node.
 */
#include "platform/ui/view.h"

#include "platform/ui/layout_cache.h"

namespace platform::ui {
namespace {

class EmptyNode final : public ViewNode {
 public:
  Answer measure(const ProposedSize&, const LayoutContext&) const override {
    return Answer::always({});
  }
  LayoutNode place(const Rect& bounds, const LayoutContext&) const override {
    LayoutNode node;
    node.kind = NodeKind::empty;
    // Keeps the origin it was given but takes no area, whatever the bounds.
    node.frame = {bounds.x, bounds.y, 0, 0};
    return node;
  }
  bool isEmpty(const LayoutContext&) const override { return true; }
};

// Views that fill what they are offered answer this for an ideal size.
constexpr double kIdealFillLength = 10;

class ColorNode final : public ViewNode {
 public:
  explicit ColorNode(const Color& color) : color_(color) {}
  Answer measure(const ProposedSize& proposal, const LayoutContext&) const override {
    // The size follows the offer, so the answer holds for this proposal alone. An axis without an
    // offer gets 10: a width of 40 and no height gives 40 by 10.
    return Answer::only(proposal.replacingUnspecified({kIdealFillLength, kIdealFillLength}),
                        proposal);
  }
  LayoutNode place(const Rect& bounds, const LayoutContext&) const override {
    LayoutNode node;
    node.kind = NodeKind::color;
    node.frame = bounds;
    node.color = color_;
    return node;
  }

 private:
  Color color_;
};

const std::shared_ptr<const ViewNode>& emptyNode() {
  static const std::shared_ptr<const ViewNode> node = std::make_shared<EmptyNode>();
  return node;
}

}  // namespace

// Reached through answer() once node and context both keep answers. What is stored is the whole
// answer with the proposals it holds for, so a later, different proposal may be met without
// measuring.
Answer ViewNode::recall(const ProposedSize& proposal, const LayoutContext& context) const {
  if (const Answer* known = context.cache->answer(*this, proposal, context)) {
    return known->givenTo(proposal);
  }
  const Answer measured = measure(proposal, context);
  context.cache->remember(*this, context, measured);
  return measured;
}

View::View() : node_(emptyNode()) {}

View::View(Color color) : node_(std::make_shared<ColorNode>(color)) {}

// A null node becomes the empty one, so callers can use node() without a check.
View::View(std::shared_ptr<const ViewNode> node) : node_(node ? std::move(node) : emptyNode()) {}

}  // namespace platform::ui
