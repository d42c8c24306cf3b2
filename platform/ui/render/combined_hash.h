#pragma once

// One hash of several values, for the renderer's caches.

#include <cstddef>
#include <functional>

namespace platform::ui {

// The standard hashes of the values, folded in order.
template <typename... Values>
std::size_t combinedHash(const Values&... values) {
  std::size_t hash = 0;
  ((hash ^= std::hash<Values>()(values) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2)), ...);
  return hash;
}

}  // namespace platform::ui
