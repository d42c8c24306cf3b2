/*
 * Keeps what one layout pass works out. Contexts made by enter or derive carry an environment and
 * its index, and that index, with a node's address, keys the answers, derived environments and
 * stack states. Answers sit in one vector, chained per key through indices, while the tables hold
 * only where each chain starts. Reader content lives in a map of its own, keyed by environment or
 * size.
 */
#include "platform/ui/layout_cache.h"

#include <bit>
#include <utility>

namespace platform::ui {
namespace {

// Readers' content is looked up once per reader and question, so a plain
// mix of the fields will do.
std::uint64_t fold(std::uint64_t seed, std::uint64_t value) {
  return (seed ^ value) * 0x9e3779b97f4a7c15ULL;
}

// Sizes are keyed by bit pattern, so 0.0 and -0.0 count as different sizes and a NaN finds itself
// again.
std::uint64_t bits(std::optional<double> length) {
  return length ? std::bit_cast<std::uint64_t>(*length) : 0;
}

}  // namespace

// Room for the answers of a small widget at once; a large one doubles it a
// few times rather than a dozen.
constexpr std::size_t kFirstEntries = 256;

LayoutCache::LayoutCache() {
  entries_.reserve(kFirstEntries);
}

void LayoutCache::clear() {
  environments_.clear();
  derived_.clear();
  latest_.clear();
  entries_.clear();
  stackPassIndex_.clear();
  // The StackPass objects stay in their deque; resetting the count lets stackPass hand them out
  // again from the first.
  stackPassesUsed_ = 0;
  contents_.clear();
}

std::size_t LayoutCache::ContentHash::operator()(const ContentKey& key) const {
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.node));
  const std::uint64_t hash = fold(fold(address, key.first), key.second);
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

LayoutContext LayoutCache::named(const LayoutContext& context, const EnvironmentValues& values,
                                 std::size_t id) {
  LayoutContext result = context;
  result.cache = this;
  result.environment = &values;
  result.environmentId = id;
  return result;
}

LayoutContext LayoutCache::enter(const LayoutContext& context, const EnvironmentValues& values) {
  // A deque never moves its elements on push_back, so environment pointers in contexts handed out
  // earlier stay valid.
  environments_.push_back(values);
  return named(context, environments_.back(), environments_.size() - 1);
}

LayoutContext LayoutCache::derive(const LayoutContext& context, const ViewNode& modifier,
                                  const std::function<void(EnvironmentValues&)>& change) {
  // The starting environment is part of the key because one modifier node can stand in several
  // places with different surroundings.
  const NodeTable<Derived>::Key key{&modifier, *context.environmentId};
  if (const Derived* known = derived_.find(key)) return named(context, *known->values, known->id);
  EnvironmentValues values = context.env();
  change(values);
  environments_.push_back(std::move(values));
  const std::size_t id = environments_.size() - 1;
  derived_[key] = {&environments_.back(), static_cast<std::uint32_t>(id)};
  return named(context, environments_.back(), id);
}

const Answer* LayoutCache::answer(const ViewNode& node, const ProposedSize& proposal,
                                  const LayoutContext& context) const {
  const std::uint32_t* latest = latest_.find(answerKey(node, context));
  if (latest == nullptr) return nullptr;
  const Entry* entries = entries_.data();
  if (proposal.width && proposal.height) {
    // Most questions offer both lengths, and then only numbers are compared
    // on the way down the chain.
    const double width = *proposal.width;
    const double height = *proposal.height;
    // Indices are stored plus one. With a key's answers at 0 and 3, the table holds 4,
    // entries[3].next is 1 and entries[0].next is 0, which ends the walk.
    for (std::uint32_t at = *latest; at != 0; at = entries[at - 1].next) {
      const Answer& answer = entries[at - 1].answer;
      if (width <= answer.width.high && answer.width.low <= width && height <= answer.height.high &&
          answer.height.low <= height) {
        // A length that follows the offer still has the value it was remembered with;
        // Answer::givenTo puts in the new offer.
        return &answer;
      }
    }
    return nullptr;
  }
  for (std::uint32_t at = *latest; at != 0; at = entries[at - 1].next) {
    if (entries[at - 1].answer.holdsFor(proposal)) return &entries[at - 1].answer;
  }
  return nullptr;
}

void LayoutCache::remember(const ViewNode& node, const LayoutContext& context,
                           const Answer& answer) {
  // The reference stays good across the push_back below, which grows entries_ and not this table.
  std::uint32_t& latest = latest_[answerKey(node, context)];
  entries_.push_back({answer, latest});
  latest = static_cast<std::uint32_t>(entries_.size());
}

StackPass& LayoutCache::stackPass(const ViewNode& stack,
                                  const std::vector<std::shared_ptr<const ViewNode>>& children,
                                  const LayoutContext& context) {
  const NodeTable<StackPass*>::Key key{&stack, *context.environmentId};
  if (StackPass* const* known = stackPassIndex_.find(key)) return **known;
  if (stackPassesUsed_ == stackPasses_.size()) stackPasses_.emplace_back();
  StackPass& made = stackPasses_[stackPassesUsed_++];
  // A reused state still holds an earlier pass's stack, so it is assigned anew before anyone sees
  // it.
  made.assign(children, context);
  stackPassIndex_[key] = &made;
  return made;
}

const View& LayoutCache::content(const ViewNode& reader, std::size_t environmentId,
                                 const std::function<View()>& build) {
  return content(ContentKey{&reader, environmentId, 0}, build);
}

const View& LayoutCache::content(const ViewNode& reader, Size size,
                                 const std::function<View()>& build) {
  // Both kinds of key share one map, and environment 0 looks the same as a size of 0 by 0. A
  // reader must therefore ask by environment or by size, not both.
  return content(ContentKey{&reader, bits(size.width), bits(size.height)}, build);
}

const View& LayoutCache::content(const ContentKey& key, const std::function<View()>& build) {
  const auto found = contents_.find(key);
  if (found != contents_.end()) return found->second;
  // Growing an unordered_map leaves references to its elements valid, so content returned earlier
  // can still be used.
  return contents_.emplace(key, build()).first->second;
}

}  // namespace platform::ui
