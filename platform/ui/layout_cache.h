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
#include "platform/ui/layout_answer.h"
#include "platform/ui/layout_context.h"
#include "platform/ui/view.h"

namespace platform::ui {

// What one layout pass has learnt, so that a question asked again is
// answered from memory (as yoga keeps its measurements): the answers that
// nodes gave, each with the proposals it holds for, the environments that
// modifiers derived, and the content that readers built. View trees are
// immutable, so an answer holds for the whole pass. Everything an answer
// depends on besides the proposal is part of its key: the node, the axis of
// the enclosing stack and the environment, which the cache keeps and names
// itself, so no name is reused within a pass. Content built during the pass
// is kept until the pass ends for the same reason: its nodes key answers by
// address.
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

  // An answer `node` gave in `context` that holds for `proposal`, if any.
  std::optional<Answer> answer(const ViewNode& node, const ProposedSize& proposal,
                               const LayoutContext& context) const;
  void remember(const ViewNode& node, const LayoutContext& context, const Answer& answer);

  // The content `reader` builds for an environment of this cache or for a
  // size, built by `build` the first time and kept for the pass.
  const View& content(const ViewNode& reader, std::size_t environmentId,
                      const std::function<View()>& build);
  const View& content(const ViewNode& reader, Size size, const std::function<View()>& build);

 private:
  // What an answer depends on besides the proposal.
  struct AnswerKey {
    const ViewNode* node = nullptr;
    std::uint32_t environment = 0;
    std::uint8_t stackAxis = 0;  // 0: none, 1: horizontal, 2: vertical
    friend bool operator==(const AnswerKey&, const AnswerKey&) = default;
  };
  // A slot of the key table; a null node marks a free one. `first` is one
  // past the index of the key's latest answer, 0 when it has none.
  struct Slot {
    AnswerKey key;
    std::uint32_t first = 0;
  };
  // Answers of one key are chained, latest first; `next` as `first` above.
  struct Entry {
    Answer answer;
    std::uint32_t next = 0;
  };
  struct NodeKey {
    const ViewNode* node = nullptr;
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    friend bool operator==(const NodeKey&, const NodeKey&) = default;
  };
  struct Hash {
    std::size_t operator()(const AnswerKey& key) const;
    std::size_t operator()(const NodeKey& key) const;
  };

  static AnswerKey answerKey(const ViewNode& node, const LayoutContext& context);
  // The key's slot, or the free slot where it belongs.
  const Slot& slot(const AnswerKey& key) const;
  Slot& slot(const AnswerKey& key);
  LayoutContext named(const LayoutContext& context, std::size_t environmentId);
  const View& content(const NodeKey& key, const std::function<View()>& build);

  std::deque<EnvironmentValues> environments_;  // named by index
  std::unordered_map<NodeKey, std::size_t, Hash> derived_;
  // Keys in one flat table with open addressing, at most half full: a pass
  // looks answers up tens of thousands of times, and a map of linked nodes
  // spends most of that allocating and chasing pointers.
  std::vector<Slot> slots_;
  std::size_t keyCount_ = 0;
  std::vector<Entry> entries_;
  std::unordered_map<NodeKey, View, Hash> contents_;
};

}  // namespace platform::ui
