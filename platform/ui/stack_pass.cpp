#include "platform/ui/stack_pass.h"

#include "platform/ui/view.h"

namespace platform::ui {

StackPass::StackPass(const std::vector<std::shared_ptr<const ViewNode>>& children,
                     const LayoutContext& context) {
  members_.reserve(children.size());
  for (const auto& child : children) {
    if (child->isEmpty(context)) continue;
    std::optional<double> spacerMinLength = child->spacerMinLength(context);
    if (spacerMinLength) spacerMinLength = clampLength(*spacerMinLength);
    members_.push_back({child.get(), spacerMinLength, child->layoutPriority(context)});
  }
}

std::optional<std::span<const MemberBounds>> StackPass::bounds(std::optional<double> across) const {
  for (std::size_t row = 0; row < across_.size(); ++row) {
    if (across_[row] == across) {
      return std::span(bounds_).subspan(row * members_.size(), members_.size());
    }
  }
  return std::nullopt;
}

std::span<MemberBounds> StackPass::addBounds(std::optional<double> across) {
  across_.push_back(across);
  bounds_.resize(bounds_.size() + members_.size());
  return std::span(bounds_).last(members_.size());
}

}  // namespace platform::ui
