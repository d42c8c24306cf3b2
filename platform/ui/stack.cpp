#include "platform/ui/stack.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/ui/layout_cache.h"
#include "platform/ui/scratch_array.h"
#include "platform/ui/stack_pass.h"

namespace platform::ui {
namespace {

using Children = std::vector<std::shared_ptr<const ViewNode>>;
using Members = std::vector<StackMember>;

// Stacks with up to this many members work out their sizes on the stack.
constexpr std::size_t kLocalMembers = 8;

Children nodes(const std::vector<View>& views) {
  Children children;
  children.reserve(views.size());
  for (const auto& view : views) children.push_back(view.node());
  return children;
}

// What `stack` keeps for the pass about its children in `context`, the
// context it lays them out in, or, when nothing is remembered, the same
// worked out now into `scratch`. Whether a child is empty can depend on its
// environment (a reader's content), so it is asked during layout rather
// than when the stack is made.
StackPass& passOf(const ViewNode& stack, const Children& children, const LayoutContext& context,
                  std::optional<StackPass>& scratch) {
  if (context.remembers()) return context.cache->stackPass(stack, children, context);
  return scratch.emplace(children, context);
}

// a - b where an unlimited budget stays unlimited.
double spend(double budget, double used) {
  return budget == kInfinity ? budget : budget - used;
}

class AxisStackNode final : public ViewNode {
 public:
  // A stack asks every child several times each time it is measured, so
  // its answers are kept.
  AxisStackNode(Axis axis, HorizontalAlignment horizontal, VerticalAlignment vertical,
                std::optional<double> spacing, Children children)
      : ViewNode(true),
        axis_(axis),
        horizontal_(horizontal),
        vertical_(vertical),
        spacing_(spacing ? clampLength(*spacing) : kDefaultSpacing),
        children_(std::move(children)) {}

  Answer measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    const LayoutContext childContext = stackContext(context);
    std::optional<StackPass> scratch;
    StackPass& pass = passOf(*this, children_, childContext, scratch);
    ScratchArray<Size, kLocalMembers> sizes(pass.members().size());
    const Ranges ranges = distribute(pass, proposal.clamped(), childContext, sizes);
    double along = totalSpacing(pass.members().size());
    double across = 0;
    for (const Size& size : sizes) {
      along += size.along(axis_);
      across = std::max(across, size.across(axis_));
    }
    Answer answer{makeSize(axis_, along, across), {}, {}};
    answer.along(axis_) = ranges.along;
    answer.across(axis_) = ranges.across;
    return answer;
  }

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    LayoutNode node;
    node.kind = axis_ == Axis::vertical ? NodeKind::vstack : NodeKind::hstack;
    node.frame = bounds;
    const LayoutContext childContext = stackContext(context);
    std::optional<StackPass> scratch;
    StackPass& pass = passOf(*this, children_, childContext, scratch);
    const Members& members = pass.members();
    ScratchArray<Size, kLocalMembers> sizes(members.size());
    distribute(pass, ProposedSize::of(bounds.size()), childContext, sizes);
    node.children.reserve(members.size());
    double position = axis_ == Axis::vertical ? bounds.y : bounds.x;
    for (std::size_t i = 0; i < members.size(); ++i) {
      const Size size = sizes[i];
      Rect rect;
      if (axis_ == Axis::vertical) {
        rect = {bounds.x + alignedOffset(horizontal_, bounds.width, size.width), position,
                size.width, size.height};
      } else {
        rect = {position, bounds.y + alignedOffset(vertical_, bounds.height, size.height),
                size.width, size.height};
      }
      node.append(placeChild(*members[i].node, rect, childContext));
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

  MemberReply replyOf(const Answer& answer) const {
    return {answer.size, answer.along(axis_), answer.across(axis_).follows};
  }

  ProposedSize offer(std::optional<double> along, std::optional<double> across) const {
    return makeProposal(axis_, along, across);
  }

  // The offers for which the sizes of the members stay the same, or their
  // lengths across follow the offer across.
  struct Ranges {
    OfferRange along;
    OfferRange across;
  };

  // Collects the members' lengths across: the stack's is the longest.
  // Members whose length is the offer across make the stack's the offer too
  // while it is no shorter than the others; below that, the longest of the
  // others whatever is offered.
  class AcrossLengths {
   public:
    void add(const MemberReply& reply, Axis axis) {
      if (reply.followsAcross) {
        follows_ = true;
      } else {
        fixed_ = std::max(fixed_, reply.size.across(axis));
      }
    }
    // `range`, the offers across for which every member keeps its answer,
    // narrowed to those that keep the stack's length across for `across`.
    OfferRange limit(OfferRange range, std::optional<double> across) const {
      if (!follows_ || !across) return range;
      if (*across < fixed_) {
        range.high = std::min(range.high, fixed_);
        return range;
      }
      range.follows = true;
      range = range.intersected(OfferRange::followable());
      range.low = std::max(range.low, fixed_);
      return range.contains(across) ? range : OfferRange::only(across);
    }

   private:
    bool follows_ = false;
    double fixed_ = 0;
  };

  // Works out the sizes of the members for a proposal into `sizes`.
  Ranges distribute(StackPass& pass, const ProposedSize& proposal,
                    const LayoutContext& childContext, std::span<Size> sizes) const {
    const Members& members = pass.members();
    Ranges result{{}, OfferRange::any()};
    const std::optional<double> across = proposal.across(axis_);
    AcrossLengths acrossLengths;
    // Every child is offered the stack's offer across, so the sizes stay the
    // same across for the offers that every child answers alike.
    const auto ask = [&](const ViewNode& child, std::optional<double> along) {
      const Answer answer = child.answer(offer(along, across), childContext);
      result.across = result.across.intersected(answer.across(axis_));
      return replyOf(answer);
    };
    const auto take = [&](std::size_t member, const MemberReply& reply) {
      sizes[member] = reply.size;
      acrossLengths.add(reply, axis_);
    };
    const auto along = proposal.along(axis_);
    if (!along) {
      for (std::size_t i = 0; i < members.size(); ++i) take(i, ask(*members[i].node, std::nullopt));
      result.along = OfferRange::only(std::nullopt);
      result.across = acrossLengths.limit(result.across, across);
      return result;
    }

    // Along, each share is what is left of the offer, after what comes before
    // the child (spacing, spacers' minimums, the smallest lengths of lower
    // priorities, earlier children), divided among the children to come. The
    // offers from `low` to `high` keep every share in what its child answers
    // alike, and with them every size.
    double low = -kInfinity;
    double high = kInfinity;
    double used = totalSpacing(members.size());
    double remaining = spend(*along, used);
    for (const std::uint32_t spacer : pass.spacers()) {
      remaining = spend(remaining, *members[spacer].spacerMinLength);
      used += *members[spacer].spacerMinLength;
    }
    const SharePlan plan = planFor(pass, across, childContext);
    result.across = result.across.intersected(plan.across);
    for (std::size_t k = 0; k < plan.claims.size();) {
      // Each priority group may use what is left after the smallest lengths
      // of the lower groups.
      const std::size_t end = plan.claims[k].groupEnd;
      const double lower = plan.claims[k].lower;
      double budget = spend(remaining, lower);
      for (; k < end; ++k) {
        const ShareClaim& claim = plan.claims[k];
        const auto count = static_cast<double>(end - k);
        const double share = std::max(0.0, budget / count);
        // Nothing left (0) or no limit (infinity) is a question the plan
        // asked already: its reply is there.
        const MemberReply reply = share == 0           ? claim.smallest
                                  : share == kInfinity ? claim.largest
                                                       : ask(*members[claim.member].node, share);
        const double before = used + lower;
        if (reply.along.follows) {
          // Its length is its share, which only this offer gives it.
          low = high = *along;
        } else {
          if (reply.along.low > 0) low = std::max(low, count * reply.along.low + before);
          high = std::min(high, count * reply.along.high + before);
        }
        take(claim.member, reply);
        used += reply.size.along(axis_);
        budget = spend(budget, reply.size.along(axis_));
        remaining = spend(remaining, reply.size.along(axis_));
      }
    }

    // Spacers at their minimum stay there while nothing is left over; given
    // more, they take all of it, so only this offer gives them as much.
    const std::vector<std::uint32_t>& spacers = pass.spacers();
    if (!spacers.empty()) {
      if (remaining > 0) low = high = *along;
      high = std::min(high, used);
    }
    // Kept a little inside where rounding in the budgets could carry a share
    // out of its range; budgets only grow with the offer, so the offer
    // itself is always safe.
    const double slack = 1e-9 * static_cast<double>(members.size() + 1) *
                         (1 + used + (std::isinf(*along) ? 0 : *along));
    result.along = {std::min(*along, low + slack), std::max(*along, high - slack), false};
    double extra = std::max(0.0, remaining);
    for (std::size_t k = 0; k < spacers.size(); ++k) {
      const StackMember& spacer = members[spacers[k]];
      const double share = extra / static_cast<double>(spacers.size() - k);
      take(spacers[k], ask(*spacer.node, *spacer.spacerMinLength + share));
      const double length = sizes[spacers[k]].along(axis_);
      extra = std::max(0.0, spend(extra, length - *spacer.spacerMinLength));
    }
    result.across = acrossLengths.limit(result.across, across);
    return result;
  }

  // The plan for sharing out the length along at the offer `across`: made
  // the first time by asking every member that is not a spacer for its
  // smallest and largest length, in order, then kept for the pass.
  SharePlan planFor(StackPass& pass, std::optional<double> across,
                    const LayoutContext& childContext) const {
    if (const auto known = pass.plan(across)) return *known;
    const Members& members = pass.members();
    struct Claim {
      std::uint32_t member;
      double minimum;
      double flexibility;
      double priority;
      MemberReply smallest;
      MemberReply largest;
    };
    ScratchArray<Claim, kLocalMembers> claims(pass.claimCount());
    OfferRange acrossRange = OfferRange::any();
    std::size_t count = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members[i].spacerMinLength) continue;
      const Answer smallest = members[i].node->answer(offer(0.0, across), childContext);
      const Answer largest = members[i].node->answer(offer(kInfinity, across), childContext);
      acrossRange = acrossRange.intersected(smallest.across(axis_));
      acrossRange = acrossRange.intersected(largest.across(axis_));
      const double minimum = smallest.size.along(axis_);
      claims[count++] = {
          static_cast<std::uint32_t>(i), minimum,           largest.size.along(axis_) - minimum,
          members[i].priority,           replyOf(smallest), replyOf(largest)};
    }
    // Higher priorities first, then the least flexible; an insertion sort
    // keeps equal claims in order without the buffer a stable sort takes.
    const auto before = [](const Claim& a, const Claim& b) {
      if (a.priority != b.priority) return a.priority > b.priority;
      return a.flexibility < b.flexibility;
    };
    for (std::size_t k = 1; k < count; ++k) {
      for (std::size_t j = k; j > 0 && before(claims[j], claims[j - 1]); --j) {
        std::swap(claims[j], claims[j - 1]);
      }
    }
    ScratchArray<ShareClaim, kLocalMembers> plan(count);
    for (std::size_t start = 0; start < count;) {
      std::size_t end = start;
      while (end < count && claims[end].priority == claims[start].priority) ++end;
      double lower = 0;
      for (std::size_t k = end; k < count; ++k) lower += claims[k].minimum;
      for (std::size_t k = start; k < end; ++k) {
        plan[k] = {claims[k].member, static_cast<std::uint32_t>(end), lower, claims[k].smallest,
                   claims[k].largest};
      }
      start = end;
    }
    return pass.addPlan(across, acrossRange, plan);
  }

  Axis axis_;
  HorizontalAlignment horizontal_;
  VerticalAlignment vertical_;
  double spacing_;
  Children children_;
};

class ZStackNode final : public ViewNode {
 public:
  // Answers are kept, as for the other stacks.
  ZStackNode(Alignment alignment, Children children)
      : ViewNode(true), alignment_(alignment), children_(std::move(children)) {}

  // The largest child's size, for the offers that every child answers alike.
  Answer measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    const LayoutContext nested = context.nested();
    std::optional<StackPass> scratch;
    Answer result = Answer::always({});
    for (const StackMember& member : passOf(*this, children_, nested, scratch).members()) {
      const Answer answer = member.node->answer(proposal.clamped(), nested);
      result.size.width = std::max(result.size.width, answer.size.width);
      result.size.height = std::max(result.size.height, answer.size.height);
      result.width = result.width.intersected(answer.width);
      result.height = result.height.intersected(answer.height);
      // A child's length that follows the offer is this offer's only.
      if (answer.width.follows) result.width = OfferRange::only(proposal.width);
      if (answer.height.follows) result.height = OfferRange::only(proposal.height);
    }
    return result;
  }

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    const LayoutContext nested = context.nested();
    LayoutNode node;
    node.kind = NodeKind::zstack;
    node.frame = bounds;
    std::optional<StackPass> scratch;
    for (const StackMember& member : passOf(*this, children_, nested, scratch).members()) {
      const Size size = member.node->sizeThatFits(ProposedSize::of(bounds.size()), nested);
      node.append(placeChild(*member.node, alignedRect(size, bounds, alignment_), nested));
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
