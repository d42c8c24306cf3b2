#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::ui {

class ViewNode;

// What a layout pass keeps per node and a small tag (the environment the
// node stands in, say), in one flat table with open addressing, at most half
// full: a pass looks things up tens of thousands of times, and a map of
// linked nodes spends most of that allocating and chasing pointers.
// Values are made by default when first asked for; references to them last
// until the next insert.
template <typename Value>
class NodeTable {
 public:
  struct Key {
    const ViewNode* node = nullptr;  // null marks a free slot
    std::uint64_t tag = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };

  NodeTable() : slots_(kInitialSlots) {}

  const Value* find(const Key& key) const {
    const Slot& found = slot(key);
    return found.key.node == nullptr ? nullptr : &found.value;
  }

  // Forgets every value, keeping the slots for the next pass.
  void clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    count_ = 0;
  }

  // The value at `key`, made now if the table has none.
  Value& operator[](const Key& key) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    Slot& found = const_cast<Slot&>(slot(key));
    if (found.key.node == nullptr) {
      found.key = key;
      ++count_;
    }
    return found.value;
  }

 private:
  struct Slot {
    Key key;
    Value value{};
  };

  // A power of two, as the table doubles when half full.
  static constexpr std::size_t kInitialSlots = 256;

  // Addresses have few low bits set and tags are small, so both are spread
  // by one multiply (Fibonacci hashing) and the index taken from the high
  // bits of the product, where every input bit has had its say.
  std::size_t index(const Key& key) const {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.node));
    const std::uint64_t mixed = (address ^ std::rotr(key.tag, 24)) * 0x9e3779b97f4a7c15ULL;
    return static_cast<std::size_t>(mixed >> shift_);
  }

  // The key's slot, or the free slot where it belongs.
  const Slot& slot(const Key& key) const {
    std::size_t at = index(key);
    while (slots_[at].key.node != nullptr && !(slots_[at].key == key)) at = (at + 1) & mask_;
    return slots_[at];
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    --shift_;
    mask_ = slots_.size() - 1;
    for (Slot& moved : old) {
      if (moved.key.node != nullptr) const_cast<Slot&>(slot(moved.key)) = std::move(moved);
    }
  }

  std::vector<Slot> slots_;
  int shift_ = 64 - std::countr_zero(kInitialSlots);  // 64 - log2 of the slot count
  std::size_t mask_ = kInitialSlots - 1;
  std::size_t count_ = 0;
};

}  // namespace platform::ui
