#include "platform/ui/spacer.h"

#include <algorithm>

namespace platform::ui {
namespace {

class SpacerNode final : public ViewNode {
 public:
  explicit SpacerNode(double minLength) : minLength_(minLength) {}

  Size measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    const auto length = [this](std::optional<double> offer) {
      return std::max(minLength_, offer ? clampProposal(*offer) : minLength_);
    };
    if (!context.stackAxis) return {length(proposal.width), length(proposal.height)};
    return makeSize(*context.stackAxis, length(proposal.along(*context.stackAxis)), 0);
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
