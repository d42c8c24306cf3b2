#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/ui/layout_answer.h"
#include "platform/ui/layout_context.h"

namespace platform::ui {

class ViewNode;

// A child that takes part in a stack's layout (empty ones take none), with
// what the stack asks of it before it measures anything.
struct StackMember {
  const ViewNode* node = nullptr;
  // Its minimum length when it is a spacer, made safe (clampLength).
  std::optional<double> spacerMinLength;
  double priority = 0;
};

// What a member answers the smallest and the largest offer along (0 and
// infinity) for one offer across: its lengths along, and the offers across
// for which both answers hold.
struct MemberBounds {
  double minimum = 0;
  double maximum = 0;
  OfferRange across;
};

// What a stack learns about its children in one environment and keeps for
// a layout pass. Its members: whether a child is empty, a spacer or has a
// priority can depend on the environment (a reader's content), and asking
// can mean deriving an environment, so they are asked once. And its
// members' bounds per offer across: a stack asks every member for both
// before it shares out its length, each time it is measured or placed,
// mostly with an offer across it has made before. A question asked again
// gets the answer it got the first time; any answer that holds for the
// question gives the same sizes.
class StackPass {
 public:
  // `context` is the one the stack lays its children out in.
  StackPass(const std::vector<std::shared_ptr<const ViewNode>>& children,
            const LayoutContext& context);

  const std::vector<StackMember>& members() const { return members_; }

  // The bounds of every member (those of spacers unused) for `across`, if
  // known.
  std::optional<std::span<const MemberBounds>> bounds(std::optional<double> across) const;
  // Room for the bounds of every member for `across`, to be filled in.
  std::span<MemberBounds> addBounds(std::optional<double> across);

 private:
  std::vector<StackMember> members_;
  // The offers across with known bounds, and for each in turn the bounds of
  // every member.
  std::vector<std::optional<double>> across_;
  std::vector<MemberBounds> bounds_;
};

}  // namespace platform::ui
