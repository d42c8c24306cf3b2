/*
 * Keeps what a stack has learned about its children so that it need not ask again. assign fills
 * the members and drops earlier plans; plan then looks up an offer across, and addPlan stores one
 * that was not found.
 */
#include "platform/ui/stack_pass.h"

#include "platform/ui/view.h"

namespace platform::ui {

void StackPass::assign(const std::vector<std::shared_ptr<const ViewNode>>& children,
                       const LayoutContext& context) {
  members_.clear();
  spacers_.clear();
  plans_.clear();
  claims_.clear();
  members_.reserve(children.size());
  for (const auto& child : children) {
    if (child->isEmpty(context)) continue;
    std::optional<double> spacerMinLength = child->spacerMinLength(context);
    if (spacerMinLength) {
      spacerMinLength = clampLength(*spacerMinLength);
      // Taken before the push below, so the size is this member's own index.
      spacers_.push_back(static_cast<std::uint32_t>(members_.size()));
    }
    members_.push_back({child.get(), spacerMinLength, child->layoutPriority(context)});
  }
}

std::optional<SharePlan> StackPass::plan(std::optional<double> across) const {
  for (std::size_t at = 0; at < plans_.size(); ++at) {
    if (plans_[at].offer == across) {
      // Plans hold claimCount() claims each, so with 3 claims the plan at index 2 starts at claim
      // 6.
      return SharePlan{plans_[at].across,
                       std::span(claims_).subspan(at * claimCount(), claimCount())};
    }
  }
  return std::nullopt;
}

SharePlan StackPass::addPlan(std::optional<double> across, const OfferRange& acrossRange,
                             std::span<const ShareClaim> claims) {
  // Most stacks make a few plans a pass; room for them at once.
  constexpr std::size_t kFirstPlans = 4;
  if (plans_.empty()) {
    plans_.reserve(kFirstPlans);
    claims_.reserve(kFirstPlans * claimCount());
  }
  plans_.push_back({across, acrossRange});
  claims_.insert(claims_.end(), claims.begin(), claims.end());
  // The span points into claims_, so a later addPlan that grows the vector, or an assign,
  // invalidates it.
  return {acrossRange, std::span(claims_).last(claimCount())};
}

}  // namespace platform::ui
