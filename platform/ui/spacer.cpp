/*
 * Provides a view that draws nothing and takes up the length it is offered, down to a minimum.
 * Measuring depends on the stack axis in the context, while spacerMinLength lets a stack set the
 * minimum aside before it shares out the rest.
 */
#include "platform/ui/spacer.h"

#include <algorithm>

namespace platform::ui {
namespace {

class SpacerNode final : public ViewNode {
 public:
  explicit SpacerNode(double minLength) : minLength_(minLength) {}

  Answer measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    const auto length = [this](std::optional<double> offer) {
      return std::max(minLength_, offer ? clampProposal(*offer) : minLength_);
    };
    // The minimum answers nothing offered and every offer up to it.
    const auto range = [this](std::optional<double> offer) {
      // With a minimum of 8, an offer of 20 is answered by 20 and holds for 20 only, while an
      // offer of 5 gives 8, as would any other up to 8.
      if (offer && !(clampProposal(*offer) <= minLength_)) return OfferRange::only(offer);
      return OfferRange{-kInfinity, minLength_, true};
    };
    if (!context.stackAxis) {
      return {{length(proposal.width), length(proposal.height)},
              range(proposal.width),
              range(proposal.height)};
    }
    const Axis axis = *context.stackAxis;
    // The length across is 0 whatever is offered, so only the range along needs narrowing.
    Answer answer = Answer::always(makeSize(axis, length(proposal.along(axis)), 0));
    answer.along(axis) = range(proposal.along(axis));
    return answer;
  }

  LayoutNode place(const Rect& bounds, const LayoutContext&) const override {
    LayoutNode node;
    node.kind = NodeKind::spacer;
    node.frame = bounds;
    return node;
  }

  std::optional<double> spacerMinLength(const LayoutContext&) const override { return minLength_; }

 private:
  double minLength_;
};

}  // namespace

Spacer::Spacer(std::optional<double> minLength)
    : View(std::make_shared<SpacerNode>(minLength ? clampLength(*minLength) : kDefaultSpacing)) {}

}  // namespace platform::ui
