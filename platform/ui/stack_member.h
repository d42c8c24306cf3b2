#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/layout_context.h"

namespace platform::ui {

class ViewNode;

// A child that takes part in a stack's layout (empty ones take none), with
// what the stack asks of it before it measures anything. These answers can
// depend on the environment (a reader's content), and working them out can
// mean deriving an environment, so a pass keeps them per stack and
// environment rather than asking every child again each time the stack is
// measured.
struct StackMember {
  const ViewNode* node = nullptr;
  // Its minimum length when it is a spacer, made safe (clampLength).
  std::optional<double> spacerMinLength;
  double priority = 0;
};

// The members among `children` in `context`, the context the stack lays
// them out in.
std::vector<StackMember> stackMembers(const std::vector<std::shared_ptr<const ViewNode>>& children,
                                      const LayoutContext& context);

}  // namespace platform::ui
