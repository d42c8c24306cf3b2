#include "platform/ui/stack.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform::ui {
namespace {

using Children = std::vector<std::shared_ptr<const ViewNode>>;
// The children that take part in one layout.
using Present = std::vector<const ViewNode*>;

Children nodes(const std::vector<View>& views) {
  Children children;
  children.reserve(views.size());
  for (const auto& view : views) children.push_back(view.node());
  return children;
}

// Empty children take neither place nor spacing. Whether a child is empty
// can depend on its environment (a reader's content), so it is asked during
// layout rather than when the stack is made.
Present present(const Children& children, const LayoutContext& context) {
  Present result;
  result.reserve(children.size());
  for (const auto& child : children) {
    if (!child->isEmpty(context)) result.push_back(child.get());
  }
  return result;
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

  Size measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    const LayoutContext childContext = stackContext(context);
    const Present children = present(children_, childContext);
    const auto sizes = distribute(children, proposal.clamped(), childContext);
    double along = totalSpacing(children.size());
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
    const LayoutContext childContext = stackContext(context);
    const Present children = present(children_, childContext);
    const auto sizes = distribute(children, ProposedSize::of(bounds.size()), childContext);
    double position = axis_ == Axis::vertical ? bounds.y : bounds.x;
    for (std::size_t i = 0; i < children.size(); ++i) {
      const Size size = sizes[i];
      Rect rect;
      if (axis_ == Axis::vertical) {
        rect = {bounds.x + alignedOffset(horizontal_, bounds.width, size.width), position,
                size.width, size.height};
      } else {
        rect = {position, bounds.y + alignedOffset(vertical_, bounds.height, size.height),
                size.width, size.height};
      }
      node.append(placeChild(*children[i], rect, childContext));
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

  double totalSpacing(std::size_t count) const {
    return count == 0 ? 0 : spacing_ * static_cast<double>(count - 1);
  }

  ProposedSize offer(std::optional<double> along, std::optional<double> across) const {
    return makeProposal(axis_, along, across);
  }

  // The sizes of `children` (in the stack's child context) for a proposal.
  std::vector<Size> distribute(const Present& children, const ProposedSize& proposal,
                               const LayoutContext& childContext) const {
    const std::optional<double> across = proposal.across(axis_);
    std::vector<Size> sizes(children.size());
    const auto along = proposal.along(axis_);
    if (!along) {
      for (std::size_t i = 0; i < children.size(); ++i) {
        sizes[i] = children[i]->sizeThatFits(offer(std::nullopt, across), childContext);
      }
      return sizes;
    }

    struct Claim {
      std::size_t index = 0;
      double minimum = 0;
      double flexibility = 0;
      double priority = 0;
    };
    double remaining = spend(*along, totalSpacing(children.size()));
    std::vector<Claim> spacers;
    std::vector<Claim> others;
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (const auto spacer = children[i]->spacerMinLength(childContext)) {
        spacers.push_back({i, clampLength(*spacer)});
        remaining = spend(remaining, spacers.back().minimum);
        continue;
      }
      const double minimum =
          children[i]->sizeThatFits(offer(0.0, across), childContext).along(axis_);
      const double maximum =
          children[i]->sizeThatFits(offer(kInfinity, across), childContext).along(axis_);
      others.push_back({i, minimum, maximum - minimum, children[i]->layoutPriority(childContext)});
    }
    std::stable_sort(others.begin(), others.end(), [](const Claim& a, const Claim& b) {
      if (a.priority != b.priority) return a.priority > b.priority;
      return a.flexibility < b.flexibility;
    });

    // Each priority group may use what is left after the smallest lengths of
    // the lower groups; within a group the least flexible child goes first.
    for (std::size_t start = 0; start < others.size();) {
      std::size_t end = start;
      while (end < others.size() && others[end].priority == others[start].priority) ++end;
      double lower = 0;
      for (std::size_t k = end; k < others.size(); ++k) lower += others[k].minimum;
      double budget = spend(remaining, lower);
      for (std::size_t k = start; k < end; ++k) {
        const std::size_t i = others[k].index;
        const double share = std::max(0.0, budget / static_cast<double>(end - k));
        sizes[i] = children[i]->sizeThatFits(offer(share, across), childContext);
        budget = spend(budget, sizes[i].along(axis_));
        remaining = spend(remaining, sizes[i].along(axis_));
      }
      start = end;
    }

    double extra = std::max(0.0, remaining);
    for (std::size_t k = 0; k < spacers.size(); ++k) {
      const Claim& spacer = spacers[k];
      const double share = extra / static_cast<double>(spacers.size() - k);
      Size& size = sizes[spacer.index];
      size =
          children[spacer.index]->sizeThatFits(offer(spacer.minimum + share, across), childContext);
      extra = std::max(0.0, spend(extra, size.along(axis_) - spacer.minimum));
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

  Size measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    const LayoutContext nested = context.nested();
    Size result;
    for (const ViewNode* child : present(children_, nested)) {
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
    for (const ViewNode* child : present(children_, nested)) {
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
                                           spacing, nodes(children))) {}

HStack::HStack(VerticalAlignment alignment, std::optional<double> spacing,
               std::vector<View> children)
    : View(std::make_shared<AxisStackNode>(Axis::horizontal, HorizontalAlignment::center, alignment,
                                           spacing, nodes(children))) {}

ZStack::ZStack(Alignment alignment, std::vector<View> children)
    : View(std::make_shared<ZStackNode>(alignment, nodes(children))) {}

}  // namespace platform::ui
