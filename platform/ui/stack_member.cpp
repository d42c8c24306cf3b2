/*
 * Lists the children that take part in a stack's layout, in their given order, leaving out empty
 * ones before asking for a spacer minimum or priority.
 */
#include "platform/ui/stack_member.h"

#include "platform/ui/view.h"

namespace platform::ui {

std::vector<StackMember> stackMembers(const std::vector<std::shared_ptr<const ViewNode>>& children,
                                      const LayoutContext& context) {
  std::vector<StackMember> members;
  members.reserve(children.size());
  for (const auto& child : children) {
    if (child->isEmpty(context)) continue;
    std::optional<double> spacerMinLength = child->spacerMinLength(context);
    if (spacerMinLength) spacerMinLength = clampLength(*spacerMinLength);
    // The pointer does not own the node, so the children must outlive the list.
    members.push_back({child.get(), spacerMinLength, child->layoutPriority(context)});
  }
  return members;
}

}  // namespace platform::ui
