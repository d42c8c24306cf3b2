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

  Answer measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    const Answer child = this->child().answer(inner(proposal), context.nested());
    return {{child.size.width + horizontal(), child.size.height + vertical()},
            outer(child.width, horizontal(), proposal.width),
            outer(child.height, vertical(), proposal.height)};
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

 private:
  // The offers whose inner offer lies in `inner`: those of the range moved
  // out by the insets, kept a little inside its ends so that rounding in
  // the subtraction cannot carry an offer out of it, and `offer` itself.
  // A child that takes the inner offer as its length is padded back out to
  // a length that rounding may set apart from the offer: `offer` only.
  static OfferRange outer(const OfferRange& inner, double insets, std::optional<double> offer) {
    if (inner.follows) return OfferRange::only(offer);
    if (inner.low > inner.high) return OfferRange::only(offer).intersected(inner);
    constexpr double kSlack = 1e-7;
    OfferRange range = inner;
    // Offers below the insets all come in as 0.
    range.low = inner.low <= 0 ? -kInfinity : inner.low + insets + kSlack;
    range.high = inner.high + insets - kSlack;
    if (offer && !range.contains(offer)) {
      range.low = std::min(range.low, *offer);
      range.high = std::max(range.high, *offer);
    }
    return range;
  }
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
