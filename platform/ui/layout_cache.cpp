#include "platform/ui/layout_cache.h"

#include <bit>
#include <utility>

namespace platform::ui {
namespace {

// Keys are hashed tens of thousands of times a pass, so hashing must stay
// cheap: each field is folded in with a multiply, and the result is mixed
// once (splitmix64's finaliser), as the table indexes by the low bits and
// addresses and lengths have few low bits set.
std::uint64_t fold(std::uint64_t seed, std::uint64_t value) {
  return (seed ^ value) * 0x9e3779b97f4a7c15ULL;
}

std::size_t finish(std::uint64_t hash) {
  hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9ULL;
  hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebULL;
  return static_cast<std::size_t>(hash ^ (hash >> 31));
}

std::uint64_t address(const ViewNode* node) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node));
}

std::uint64_t bits(std::optional<double> length) {
  return length ? std::bit_cast<std::uint64_t>(*length) : 0;
}

}  // namespace

// Slots to start with; a power of two, as the table doubles when half full.
constexpr std::size_t kInitialSlots = 256;

LayoutCache::LayoutCache() : slots_(kInitialSlots) {}

std::size_t LayoutCache::Hash::operator()(const AnswerKey& key) const {
  return finish(fold(address(key.node), std::uint64_t{key.environment} << 8 | key.stackAxis));
}

std::size_t LayoutCache::Hash::operator()(const NodeKey& key) const {
  return finish(fold(fold(address(key.node), key.first), key.second));
}

LayoutContext LayoutCache::named(const LayoutContext& context, std::size_t environmentId) {
  LayoutContext result = context;
  result.cache = this;
  result.environment = &environments_[environmentId];
  result.environmentId = environmentId;
  return result;
}

LayoutContext LayoutCache::enter(const LayoutContext& context, const EnvironmentValues& values) {
  environments_.push_back(values);
  return named(context, environments_.size() - 1);
}

LayoutContext LayoutCache::derive(const LayoutContext& context, const ViewNode& modifier,
                                  const std::function<void(EnvironmentValues&)>& change) {
  const NodeKey key{&modifier, *context.environmentId, 0};
  const auto found = derived_.find(key);
  if (found != derived_.end()) return named(context, found->second);
  EnvironmentValues values = context.env();
  change(values);
  environments_.push_back(std::move(values));
  const std::size_t id = environments_.size() - 1;
  derived_.emplace(key, id);
  return named(context, id);
}

LayoutCache::AnswerKey LayoutCache::answerKey(const ViewNode& node, const LayoutContext& context) {
  std::uint8_t stackAxis = 0;
  if (context.stackAxis) stackAxis = *context.stackAxis == Axis::horizontal ? 1 : 2;
  return {&node, static_cast<std::uint32_t>(*context.environmentId), stackAxis};
}

const LayoutCache::Slot& LayoutCache::slot(const AnswerKey& key) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t index = Hash()(key) & mask;
  while (slots_[index].key.node != nullptr && !(slots_[index].key == key)) {
    index = (index + 1) & mask;
  }
  return slots_[index];
}

LayoutCache::Slot& LayoutCache::slot(const AnswerKey& key) {
  return const_cast<Slot&>(std::as_const(*this).slot(key));
}

std::optional<Answer> LayoutCache::answer(const ViewNode& node, const ProposedSize& proposal,
                                          const LayoutContext& context) const {
  for (std::uint32_t at = slot(answerKey(node, context)).first; at != 0;
       at = entries_[at - 1].next) {
    const Answer& answer = entries_[at - 1].answer;
    if (answer.holdsFor(proposal)) return answer;
  }
  return std::nullopt;
}

void LayoutCache::remember(const ViewNode& node, const LayoutContext& context,
                           const Answer& answer) {
  if ((keyCount_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& moved : old) {
      if (moved.key.node != nullptr) slot(moved.key) = moved;
    }
  }
  const AnswerKey key = answerKey(node, context);
  Slot& found = slot(key);
  if (found.key.node == nullptr) {
    found.key = key;
    ++keyCount_;
  }
  entries_.push_back({answer, found.first});
  found.first = static_cast<std::uint32_t>(entries_.size());
}

const View& LayoutCache::content(const ViewNode& reader, std::size_t environmentId,
                                 const std::function<View()>& build) {
  return content(NodeKey{&reader, environmentId, 0}, build);
}

const View& LayoutCache::content(const ViewNode& reader, Size size,
                                 const std::function<View()>& build) {
  return content(NodeKey{&reader, bits(size.width), bits(size.height)}, build);
}

const View& LayoutCache::content(const NodeKey& key, const std::function<View()>& build) {
  const auto found = contents_.find(key);
  if (found != contents_.end()) return found->second;
  return contents_.emplace(key, build()).first->second;
}

}  // namespace platform::ui
