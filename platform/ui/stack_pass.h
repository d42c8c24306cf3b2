#pragma once

#include <cstddef>
#include <cstdint>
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

// What a member answered a stack: its size, the offers along for which it
// holds, and whether its length across is the offer across.
struct MemberReply {
  Size size;
  OfferRange along;
  bool followsAcross = false;
};

// A member that is not a spacer, in the order a stack serves them.
struct ShareClaim {
  std::uint32_t member = 0;  // its index among the members
  // One past the last claim of the same priority.
  std::uint32_t groupEnd = 0;
  // The smallest lengths along of the members of lower priority, summed.
  double lower = 0;
  // Its replies to 0 and to infinity along. A stack offers them again
  // whenever it has nothing left to share or no limit.
  MemberReply smallest;
  MemberReply largest;
};

// How a stack shares out its length along for one offer across, worked out
// from every member's smallest and largest length there (its replies to 0
// and infinity): the order in which the members are served, and the offers
// across for which those replies hold.
struct SharePlan {
  OfferRange across;
  std::span<const ShareClaim> claims;
};

// What a stack learns about its children in one environment and keeps for
// a layout pass. Its members: whether a child is empty, a spacer or has a
// priority can depend on the environment (a reader's content), and asking
// can mean deriving an environment, so they are asked once. And its share
// plans: a stack asks every member for its smallest and largest length
// before it shares out its length, each time it is measured or placed,
// mostly at an offer across it has made before, and offers those lengths
// again whenever it has nothing left to share or no limit. Those questions
// asked again get the replies they got the first time; any answer that
// holds for a question gives the same sizes.
class StackPass {
 public:
  // `context` is the one the stack lays its children out in.
  StackPass() = default;
  StackPass(const std::vector<std::shared_ptr<const ViewNode>>& children,
            const LayoutContext& context) {
    assign(children, context);
  }

  // Starts over for `children` in `context`, keeping the memory.
  void assign(const std::vector<std::shared_ptr<const ViewNode>>& children,
              const LayoutContext& context);

  const std::vector<StackMember>& members() const { return members_; }
  // The indices of the members that are spacers, in order.
  const std::vector<std::uint32_t>& spacers() const { return spacers_; }
  // How many members are not spacers: the claims of a plan.
  std::size_t claimCount() const { return members_.size() - spacers_.size(); }

  // The plan for `across`, if there is one.
  std::optional<SharePlan> plan(std::optional<double> across) const;
  // Keeps the plan for `across`; `claims` holds claimCount() claims.
  SharePlan addPlan(std::optional<double> across, const OfferRange& acrossRange,
                    std::span<const ShareClaim> claims);

 private:
  struct Plan {
    std::optional<double> offer;  // across, the offer it is for
    OfferRange across;            // the offers across it holds for
  };

  std::vector<StackMember> members_;
  std::vector<std::uint32_t> spacers_;
  std::vector<Plan> plans_;
  // The claims of all plans one after the other.
  std::vector<ShareClaim> claims_;
};

}  // namespace platform::ui
