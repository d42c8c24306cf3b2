#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace platform::intents {

// One case of an app enumeration: its value, the raw value it is stored by
// and the name the editor shows.
template <class E>
struct AppEnumCase {
  E value;
  std::string_view rawValue;
  std::string_view displayName;
};

// Specialise for an enumeration the intent system offers:
//   template <> struct AppEnumTraits<Mode> {
//     static constexpr std::string_view typeDisplayName = "...";
//     static std::span<const AppEnumCase<Mode>> allCases();
//   };
// allCases() lists every case once, in the order the editor shows them.
template <class E>
struct AppEnumTraits;

template <class E>
concept AppEnum = requires {
  { AppEnumTraits<E>::typeDisplayName } -> std::convertible_to<std::string_view>;
  { AppEnumTraits<E>::allCases() } -> std::convertible_to<std::span<const AppEnumCase<E>>>;
};

template <AppEnum E>
std::string_view rawValue(E value) {
  for (const auto& entry : AppEnumTraits<E>::allCases()) {
    if (entry.value == value) return entry.rawValue;
  }
  return {};
}

template <AppEnum E>
std::string_view caseDisplayName(E value) {
  for (const auto& entry : AppEnumTraits<E>::allCases()) {
    if (entry.value == value) return entry.displayName;
  }
  return {};
}

// The case whose raw value is exactly `raw` (case-sensitive, no trimming).
template <AppEnum E>
std::optional<E> fromRawValue(std::string_view raw) {
  for (const auto& entry : AppEnumTraits<E>::allCases()) {
    if (entry.rawValue == raw) return entry.value;
  }
  return std::nullopt;
}

}  // namespace platform::intents
