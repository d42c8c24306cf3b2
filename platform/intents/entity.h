#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace platform::intents {

// How the system shows one value: a title and an optional subtitle.
struct DisplayRepresentation {
  std::string title;
  std::optional<std::string> subtitle;

  friend bool operator==(const DisplayRepresentation&, const DisplayRepresentation&) = default;
};

// An entity the intent system can store and show: a value identified by its
// text `id`, shown by its display representation, whose type carries the
// name the editor shows for it and its default query:
//   static constexpr std::string_view typeDisplayName;
//   using DefaultQuery = ...;
template <class E>
concept AppEntity = std::copy_constructible<E> && requires(const E& entity) {
  { entity.id } -> std::convertible_to<std::string>;
  { entity.displayRepresentation() } -> std::same_as<DisplayRepresentation>;
  { E::typeDisplayName } -> std::convertible_to<std::string_view>;
  typename E::DefaultQuery;
};

// An entity reduced to what the editor needs: its id and how it is shown.
struct EntityDescription {
  std::string id;
  DisplayRepresentation display;

  friend bool operator==(const EntityDescription&, const EntityDescription&) = default;
};

template <AppEntity E>
EntityDescription describeEntity(const E& entity) {
  return {std::string(entity.id), entity.displayRepresentation()};
}

}  // namespace platform::intents
