#include "platform/ui/view.h"

#include "platform/ui/layout_cache.h"

namespace platform::ui {
namespace {

class EmptyNode final : public ViewNode {
 public:
  Size measure(const ProposedSize&, const LayoutContext&) const override { return {}; }
  LayoutNode place(const Rect& bounds, const LayoutContext&) const override {
    LayoutNode node;
    node.kind = NodeKind::empty;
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
  Size measure(const ProposedSize& proposal, const LayoutContext&) const override {
    return proposal.replacingUnspecified({kIdealFillLength, kIdealFillLength});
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

Size ViewNode::sizeThatFits(const ProposedSize& proposal, const LayoutContext& context) const {
  if (!context.remembers() || measuresThrough()) return measure(proposal, context);
  const ProposedSize relevant = relevantProposal(proposal, context);
  if (const auto known = context.cache->size(*this, relevant, context)) return *known;
  const Size size = measure(relevant, context);
  context.cache->remember(*this, relevant, context, size);
  return size;
}

View::View() : node_(emptyNode()) {}

View::View(Color color) : node_(std::make_shared<ColorNode>(color)) {}

View::View(std::shared_ptr<const ViewNode> node) : node_(node ? std::move(node) : emptyNode()) {}

}  // namespace platform::ui
