#include "platform/ui/stack.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform::ui {
namespace {

using Children = std::vector<std::shared_ptr<const ViewNode>>;

Children nonEmpty(const std::vector<View>& views) {
  Children children;
  for (const auto& view : views) {
    if (!view.node()->isEmpty()) children.push_back(view.node());
  }
  return children;
}

// a - b where an unlimited budget stays unlimited.
double spend(double budget, double used) {
  if (std::isinf(budget) && budget > 0) return budget;
  return budget - used;
}

class AxisStackNode final : public ViewNode {
 public:
  AxisStackNode(Axis axis, HorizontalAlignment horizontal, VerticalAlignment vertical,
                std::optional<double> spacing, Children children)
      : axis_(axis),
        horizontal_(horizontal),
        vertical_(vertical),
        spacing_(spacing ? clampLength(*spacing) : kDefaultSpacing),
        children_(std::move(children)) {}

  Size sizeThatFits(const ProposedSize& proposal, const LayoutContext& context) const override {
    const auto sizes = distribute(proposal.clamped(), context);
    double along = totalSpacing();
    double across = 0;
    for (const auto& size : sizes) {
      along += size.along(axis_);
      across = std::max(across, size.across(axis_));
    }
    return makeSize(axis_, along, across);
  }

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    LayoutNode node;
    node.kind = axis_ == Axis::vertical ? NodeKind::vstack : NodeKind::hstack;
    node.frame = bounds;
    const auto sizes = distribute(ProposedSize::of(bounds.size()), context);
    const LayoutContext childContext = stackContext(context);
    double position = axis_ == Axis::vertical ? bounds.y : bounds.x;
    for (std::size_t i = 0; i < children_.size(); ++i) {
      const Size size = sizes[i];
      Rect rect;
      if (axis_ == Axis::vertical) {
        rect = {bounds.x + alignedOffset(horizontal_, bounds.width, size.width), position,
                size.width, size.height};
      } else {
        rect = {position, bounds.y + alignedOffset(vertical_, bounds.height, size.height),
                size.width, size.height};
      }
      node.append(placeChild(*children_[i], rect, childContext));
      position += size.along(axis_) + spacing_;
    }
    return node;
  }

 private:
  LayoutContext stackContext(const LayoutContext& context) const {
    LayoutContext child = context;
    child.stackAxis = axis_;
    return child;
  }

  double totalSpacing() const {
    return children_.empty() ? 0 : spacing_ * static_cast<double>(children_.size() - 1);
  }

  ProposedSize offer(std::optional<double> along, std::optional<double> across) const {
    return makeProposal(axis_, along, across);
  }

  std::vector<Size> distribute(const ProposedSize& proposal, const LayoutContext& context) const {
    const LayoutContext childContext = stackContext(context);
    const std::optional<double> across = proposal.across(axis_);
    std::vector<Size> sizes(children_.size());
    const auto along = proposal.along(axis_);
    if (!along) {
      for (std::size_t i = 0; i < children_.size(); ++i) {
        sizes[i] = children_[i]->sizeThatFits(offer(std::nullopt, across), childContext);
      }
      return sizes;
    }

    double remaining = spend(*along, totalSpacing());
    std::vector<std::size_t> spacers;
    std::vector<std::size_t> others;
    std::vector<double> minimum(children_.size(), 0);
    std::vector<double> flexibility(children_.size(), 0);
    for (std::size_t i = 0; i < children_.size(); ++i) {
      if (const auto spacer = children_[i]->spacerMinLength()) {
        minimum[i] = clampLength(*spacer);
        remaining = spend(remaining, minimum[i]);
        spacers.push_back(i);
        continue;
      }
      minimum[i] = children_[i]->sizeThatFits(offer(0.0, across), childContext).along(axis_);
      const double maximum =
          children_[i]->sizeThatFits(offer(kInfinity, across), childContext).along(axis_);
      flexibility[i] = maximum - minimum[i];
      others.push_back(i);
    }
    std::stable_sort(others.begin(), others.end(), [&](std::size_t a, std::size_t b) {
      const double pa = children_[a]->layoutPriority(), pb = children_[b]->layoutPriority();
      if (pa != pb) return pa > pb;
      return flexibility[a] < flexibility[b];
    });

    // Each priority group may use what is left after the smallest lengths of
    // the lower groups; within a group the least flexible child goes first.
    for (std::size_t start = 0; start < others.size();) {
      const double priority = children_[others[start]]->layoutPriority();
      std::size_t end = start;
      while (end < others.size() && children_[others[end]]->layoutPriority() == priority) ++end;
      double lower = 0;
      for (std::size_t k = end; k < others.size(); ++k) lower += minimum[others[k]];
      double budget = spend(remaining, lower);
      for (std::size_t k = start; k < end; ++k) {
        const std::size_t i = others[k];
        const double share = std::max(0.0, budget / static_cast<double>(end - k));
        sizes[i] = children_[i]->sizeThatFits(offer(share, across), childContext);
        budget = spend(budget, sizes[i].along(axis_));
        remaining = spend(remaining, sizes[i].along(axis_));
      }
      start = end;
    }

    double extra = std::max(0.0, remaining);
    for (std::size_t k = 0; k < spacers.size(); ++k) {
      const std::size_t i = spacers[k];
      const double share = extra / static_cast<double>(spacers.size() - k);
      sizes[i] = children_[i]->sizeThatFits(offer(minimum[i] + share, across), childContext);
      extra = std::max(0.0, spend(extra, sizes[i].along(axis_) - minimum[i]));
    }
    return sizes;
  }

  Axis axis_;
  HorizontalAlignment horizontal_;
  VerticalAlignment vertical_;
  double spacing_;
  Children children_;
};

class ZStackNode final : public ViewNode {
 public:
  ZStackNode(Alignment alignment, Children children)
      : alignment_(alignment), children_(std::move(children)) {}

  Size sizeThatFits(const ProposedSize& proposal, const LayoutContext& context) const override {
    const LayoutContext nested = context.nested();
    Size result;
    for (const auto& child : children_) {
      const Size size = child->sizeThatFits(proposal.clamped(), nested);
      result.width = std::max(result.width, size.width);
      result.height = std::max(result.height, size.height);
    }
    return result;
  }

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    const LayoutContext nested = context.nested();
    LayoutNode node;
    node.kind = NodeKind::zstack;
    node.frame = bounds;
    for (const auto& child : children_) {
      const Size size = child->sizeThatFits(ProposedSize::of(bounds.size()), nested);
      node.append(placeChild(*child, alignedRect(size, bounds, alignment_), nested));
    }
    return node;
  }

 private:
  Alignment alignment_;
  Children children_;
};

}  // namespace

VStack::VStack(HorizontalAlignment alignment, std::optional<double> spacing,
               std::vector<View> children)
    : View(std::make_shared<AxisStackNode>(Axis::vertical, alignment, VerticalAlignment::center,
                                           spacing, nonEmpty(children))) {}

HStack::HStack(VerticalAlignment alignment, std::optional<double> spacing,
               std::vector<View> children)
    : View(std::make_shared<AxisStackNode>(Axis::horizontal, HorizontalAlignment::center, alignment,
                                           spacing, nonEmpty(children))) {}

ZStack::ZStack(Alignment alignment, std::vector<View> children)
    : View(std::make_shared<ZStackNode>(alignment, nonEmpty(children))) {}

}  // namespace platform::ui
