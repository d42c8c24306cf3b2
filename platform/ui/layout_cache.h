#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/ui/environment.h"
#include "platform/ui/geometry.h"
#include "platform/ui/layout_answer.h"
#include "platform/ui/layout_context.h"
#include "platform/ui/node_table.h"
#include "platform/ui/stack_pass.h"
#include "platform/ui/view.h"

namespace platform::ui {

// What one layout pass has learnt, so that a question asked again is
// answered from memory (as yoga keeps its measurements): the answers that
// nodes gave, each with the proposals it holds for, the environments that
// modifiers derived, what stacks learnt of their children and the content
// that readers built. View trees are immutable, so all of it holds for the
// whole pass.
//
// Everything an answer depends on besides the proposal is part of its key:
// the node, the axis of the enclosing stack and the environment, which the
// cache keeps and names itself, so no name is reused within a pass. Content
// built during the pass is kept until the pass ends for the same reason: its
// nodes key answers by address.
class LayoutCache {
 public:
  LayoutCache();
  LayoutCache(const LayoutCache&) = delete;
  LayoutCache& operator=(const LayoutCache&) = delete;

  // Forgets the pass, keeping the memory of its tables for the next one.
  void clear();

  // `context` under a copy of `values` that this cache keeps and names.
  LayoutContext enter(const LayoutContext& context, const EnvironmentValues& values);
  // `context` under the environment that `change` makes of its own at
  // `modifier`; made once per pass for each environment it starts from.
  // The context must carry an environment of this cache.
  LayoutContext derive(const LayoutContext& context, const ViewNode& modifier,
                       const std::function<void(EnvironmentValues&)>& change);

  // The latest answer `node` gave in `context` that holds for `proposal`, or
  // null. It stays valid until the next answer is remembered.
  const Answer* answer(const ViewNode& node, const ProposedSize& proposal,
                       const LayoutContext& context) const;
  void remember(const ViewNode& node, const LayoutContext& context, const Answer& answer);

  // What `stack` keeps for the pass about its `children` in `context` (the
  // context it lays them out in), made the first time. It stays where it is
  // for the pass.
  StackPass& stackPass(const ViewNode& stack,
                       const std::vector<std::shared_ptr<const ViewNode>>& children,
                       const LayoutContext& context);

  // The content `reader` builds for an environment of this cache or for a
  // size, built by `build` the first time and kept for the pass.
  const View& content(const ViewNode& reader, std::size_t environmentId,
                      const std::function<View()>& build);
  const View& content(const ViewNode& reader, Size size, const std::function<View()>& build);

 private:
  // Answers of one key are chained, latest first. `next` is one past the
  // index of the next older answer, 0 at the end of the chain.
  struct Entry {
    Answer answer;
    std::uint32_t next = 0;
  };
  // A derived environment: its name and where it is kept.
  struct Derived {
    const EnvironmentValues* values = nullptr;
    std::uint32_t id = 0;
  };
  struct ContentKey {
    const ViewNode* node = nullptr;
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    friend bool operator==(const ContentKey&, const ContentKey&) = default;
  };
  struct ContentHash {
    std::size_t operator()(const ContentKey& key) const;
  };

  static NodeTable<std::uint32_t>::Key answerKey(const ViewNode& node,
                                                 const LayoutContext& context) {
    std::uint64_t stackAxis = 0;
    if (context.stackAxis) stackAxis = *context.stackAxis == Axis::horizontal ? 1 : 2;
    return {&node, *context.environmentId << 2 | stackAxis};
  }
  LayoutContext named(const LayoutContext& context, const EnvironmentValues& values,
                      std::size_t id);
  const View& content(const ContentKey& key, const std::function<View()>& build);

  std::deque<EnvironmentValues> environments_;  // named by index
  NodeTable<Derived> derived_;                  // by modifier and environment
  // By node and context, one past the index of the latest answer in
  // entries_ (0: none).
  NodeTable<std::uint32_t> latest_;
  std::vector<Entry> entries_;
  // By stack and environment; a deque, so that states stay where they are
  // as others are added. The first stackPassesUsed_ belong to this pass;
  // the rest are kept from earlier passes for their memory.
  NodeTable<StackPass*> stackPassIndex_;
  std::deque<StackPass> stackPasses_;
  std::size_t stackPassesUsed_ = 0;
  std::unordered_map<ContentKey, View, ContentHash> contents_;
};

}  // namespace platform::ui
