#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/ui/environment.h"
#include "platform/ui/geometry.h"
#include "platform/ui/layout_context.h"
#include "platform/ui/view.h"

namespace platform::ui {

// What one layout pass has learnt, so that a question asked twice is
// answered from memory (as yoga keeps its measurements): the size each node
// answered for a proposal, the environments that modifiers derived, and the
// content that readers built. View trees are immutable, so an answer holds
// for the whole pass. Everything an answer depends on is part of its key:
// the node, the proposal, the axis of the enclosing stack and the
// environment, which the cache keeps and names itself, so no name is ever
// reused within a pass. Content built during the pass is kept until the
// pass ends for the same reason: its nodes key answers by address.
class LayoutCache {
 public:
  LayoutCache();
  LayoutCache(const LayoutCache&) = delete;
  LayoutCache& operator=(const LayoutCache&) = delete;

  // `context` under a copy of `values` that this cache keeps and names.
  LayoutContext enter(const LayoutContext& context, const EnvironmentValues& values);
  // `context` under the environment that `change` makes of its own at
  // `modifier`; made once per pass for each environment it starts from.
  // The context must carry an environment of this cache.
  LayoutContext derive(const LayoutContext& context, const ViewNode& modifier,
                       const std::function<void(EnvironmentValues&)>& change);

  // The size `node` answered for `proposal` in `context`, if it was asked.
  std::optional<Size> size(const ViewNode& node, const ProposedSize& proposal,
                           const LayoutContext& context) const;
  void remember(const ViewNode& node, const ProposedSize& proposal, const LayoutContext& context,
                Size size);

  // The content `reader` builds for an environment of this cache or for a
  // size, built by `build` the first time and kept for the pass.
  const View& content(const ViewNode& reader, std::size_t environmentId,
                      const std::function<View()>& build);
  const View& content(const ViewNode& reader, Size size, const std::function<View()>& build);

 private:
  struct SizeKey {
    const ViewNode* node = nullptr;
    // Bit patterns, so NaN and infinite proposals compare like any other.
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint32_t environment = 0;
    // Which dimensions were proposed, and the stack axis.
    std::uint8_t shape = 0;
    friend bool operator==(const SizeKey&, const SizeKey&) = default;
  };
  // A slot of the answer table; a null node marks a free one.
  struct Answer {
    SizeKey key;
    Size size;
  };
  struct NodeKey {
    const ViewNode* node = nullptr;
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    friend bool operator==(const NodeKey&, const NodeKey&) = default;
  };
  struct Hash {
    std::size_t operator()(const SizeKey& key) const;
    std::size_t operator()(const NodeKey& key) const;
  };

  static SizeKey sizeKey(const ViewNode& node, const ProposedSize& proposal,
                         const LayoutContext& context);
  // The key's slot, or the free slot where it belongs.
  Answer& slot(const SizeKey& key);
  const Answer& slot(const SizeKey& key) const;
  LayoutContext named(const LayoutContext& context, std::size_t environmentId);
  const View& content(const NodeKey& key, const std::function<View()>& build);

  std::deque<EnvironmentValues> environments_;  // named by index
  std::unordered_map<NodeKey, std::size_t, Hash> derived_;
  // Answers in one flat table with open addressing, at most half full: a
  // pass looks answers up tens of thousands of times, and a map of linked
  // nodes spends most of that allocating and chasing pointers.
  std::vector<Answer> answers_;
  std::size_t answerCount_ = 0;
  std::unordered_map<NodeKey, View, Hash> contents_;
};

}  // namespace platform::ui
