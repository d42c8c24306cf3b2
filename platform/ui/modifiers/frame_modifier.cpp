#include <algorithm>
#include <cmath>

#include "platform/ui/modifiers/modifier_node.h"

namespace platform::ui {
namespace {

std::optional<double> length(std::optional<double> value) {
  if (!value) return std::nullopt;
  return clampLength(*value);
}

std::optional<double> maximum(std::optional<double> value) {
  if (!value) return std::nullopt;
  return clampProposal(*value);
}

LayoutNode framed(NodeKind kind, const Rect& bounds, LayoutNode child) {
  LayoutNode node;
  node.kind = kind;
  node.frame = bounds;
  node.append(std::move(child));
  return node;
}

// A frame of fixed width and/or height; an absent dimension follows the child.
class FixedFrameNode final : public ModifierNode {
 public:
  FixedFrameNode(std::shared_ptr<const ViewNode> child, const FixedFrame& frame)
      : ModifierNode(std::move(child)),
        width_(length(frame.width)),
        height_(length(frame.height)),
        alignment_(frame.alignment) {}

  // Whatever is offered along a fixed axis, the child is offered the frame's.
  Answer measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    const ProposedSize inner{width_ ? width_ : proposal.width, height_ ? height_ : proposal.height};
    Answer answer = child().answer(inner, context.nested());
    if (width_) answer.width = OfferRange::any();
    if (height_) answer.height = OfferRange::any();
    answer.size = {width_.value_or(answer.size.width), height_.value_or(answer.size.height)};
    return answer;
  }

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    const LayoutContext inner = context.nested();
    const Size size = child().sizeThatFits(ProposedSize::of(bounds.size()), inner);
    return framed(NodeKind::frame, bounds,
                  placeChild(child(), alignedRect(size, bounds, alignment_), inner));
  }

 private:
  std::optional<double> width_;
  std::optional<double> height_;
  Alignment alignment_;
};

struct AxisBounds {
  std::optional<double> min;
  std::optional<double> ideal;
  std::optional<double> max;

  // What the frame proposes to its child for an offer along this axis.
  std::optional<double> inner(std::optional<double> offer) const {
    if (!offer) return ideal;
    double value = *offer;
    if (min) value = std::max(value, *min);
    if (max) value = std::min(value, *max);
    return value;
  }

  // The frame's own length for an offer and the child's answer: at least the
  // minimum, and up to the maximum it grows to what was offered.
  double result(std::optional<double> offer, double child) const {
    const double offered = offer ? *offer : ideal.value_or(child);
    double value = child;
    if (min) value = std::max(*min, std::min(value, offered));
    if (max) value = std::min(*max, std::max(value, offered));
    return value;
  }

  // The offers that give the frame the length it has for `offer`, given the
  // offers `child` for which the child keeps its `length` (or takes the
  // offer). Without bounds the child's; with a maximum only (a frame that
  // grows to what it is offered, up to the maximum) those the child answers
  // alike and that the frame turns into the same length, or into the offer
  // itself between the child's length and the maximum; with other bounds
  // `offer` only.
  OfferRange range(std::optional<double> offer, const OfferRange& child, double length) const {
    if (!min && !ideal && !max) return child;
    if (min || ideal || !offer) return OfferRange::only(offer);
    // The child is offered no more than the maximum.
    OfferRange range{child.low, child.high >= *max ? kInfinity : child.high, false};
    if (child.follows) {
      // Up to the maximum the child and the frame take the offer; beyond it
      // the maximum.
      if (*offer > *max) return {*max, kInfinity, false};
      range.high = std::min(range.high, *max);
      range.follows = true;
      return range;
    }
    if (length >= *max) return range;  // the maximum, whatever is offered
    if (*offer <= length) {
      range.high = std::min(range.high, length);  // the child's length
    } else if (*offer >= *max) {
      range.low = std::max(range.low, *max);  // the maximum
    } else {
      range.low = std::max(range.low, length);  // the offer itself
      range.high = std::min(range.high, *max);
      range.follows = true;
      range = range.intersected(OfferRange::followable());
      if (!range.contains(offer)) return OfferRange::only(offer);
    }
    return range;
  }
};

class FlexibleFrameNode final : public ModifierNode {
 public:
  FlexibleFrameNode(std::shared_ptr<const ViewNode> child, const FlexibleFrame& frame)
      : ModifierNode(std::move(child)),
        horizontal_(bounds(frame.minWidth, frame.idealWidth, frame.maxWidth)),
        vertical_(bounds(frame.minHeight, frame.idealHeight, frame.maxHeight)),
        alignment_(frame.alignment) {}

  Answer measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    const ProposedSize inner{horizontal_.inner(proposal.width), vertical_.inner(proposal.height)};
    const Answer child = this->child().answer(inner, context.nested());
    return {{horizontal_.result(proposal.width, child.size.width),
             vertical_.result(proposal.height, child.size.height)},
            horizontal_.range(proposal.width, child.width, child.size.width),
            vertical_.range(proposal.height, child.height, child.size.height)};
  }

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    const LayoutContext inner = context.nested();
    const ProposedSize proposal{horizontal_.inner(bounds.width), vertical_.inner(bounds.height)};
    const Size size = child().sizeThatFits(proposal, inner);
    return framed(NodeKind::frame, bounds,
                  placeChild(child(), alignedRect(size, bounds, alignment_), inner));
  }

 private:
  static AxisBounds bounds(std::optional<double> min, std::optional<double> ideal,
                           std::optional<double> max) {
    AxisBounds result{length(min), length(ideal), maximum(max)};
    // A maximum below the minimum is raised to it.
    if (result.min && result.max && *result.max < *result.min) result.max = result.min;
    return result;
  }

  AxisBounds horizontal_;
  AxisBounds vertical_;
  Alignment alignment_;
};

}  // namespace

View View::frame(const FixedFrame& frame) const {
  return View(std::make_shared<FixedFrameNode>(node_, frame));
}

View View::frame(const FlexibleFrame& frame) const {
  return View(std::make_shared<FlexibleFrameNode>(node_, frame));
}

}  // namespace platform::ui
