#pragma once

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/json_value.h"
#include "platform/intents/entity.h"

namespace platform::intents {

// One section of suggested entities; a section without title is the plain
// list of an unsectioned collection.
template <class E>
struct IntentItemSection {
  std::optional<std::string> title;
  std::vector<E> items;
};

// The entities a query suggests to the editor, possibly in titled sections.
template <class E>
struct IntentItemCollection {
  std::vector<IntentItemSection<E>> sections;
  std::optional<std::string> promptLabel;
  bool usesIndexedCollation = false;

  // One untitled section holding the entities in order.
  static IntentItemCollection list(std::vector<E> items) {
    IntentItemCollection collection;
    collection.sections.push_back({std::nullopt, std::move(items)});
    return collection;
  }
};

// A query that finds entities of one type: by stored ids, as suggestions for
// the editor, and as the default value. The type names the query so that the
// editor can ask it by name (static constexpr std::string_view name).
template <class Q>
concept EntityQuery = std::default_initializable<Q> && requires(const Q& query, const std::vector<std::string>& ids) {
  typename Q::Entity;
  requires AppEntity<typename Q::Entity>;
  { Q::name } -> std::convertible_to<std::string_view>;
  { query.entities(ids) } -> std::same_as<std::vector<typename Q::Entity>>;
  { query.suggestedEntities() } -> std::same_as<IntentItemCollection<typename Q::Entity>>;
  { query.defaultResult() } -> std::same_as<std::optional<typename Q::Entity>>;
};

// A query with its entity type forgotten, for the editor's requests.
struct AnyEntityQuery {
  std::string name;
  std::string typeDisplayName;
  std::function<std::vector<EntityDescription>(const std::vector<std::string>&)> entities;
  std::function<IntentItemCollection<EntityDescription>()> suggestedEntities;
  std::function<std::optional<EntityDescription>()> defaultResult;
};

template <EntityQuery Q>
AnyEntityQuery eraseEntityQuery() {
  using E = typename Q::Entity;
  AnyEntityQuery erased;
  erased.name = std::string(Q::name);
  erased.typeDisplayName = std::string(E::typeDisplayName);
  erased.entities = [](const std::vector<std::string>& ids) {
    std::vector<EntityDescription> found;
    for (const auto& entity : Q{}.entities(ids)) found.push_back(describeEntity(entity));
    return found;
  };
  erased.suggestedEntities = [] {
    const auto suggested = Q{}.suggestedEntities();
    IntentItemCollection<EntityDescription> described;
    described.promptLabel = suggested.promptLabel;
    described.usesIndexedCollation = suggested.usesIndexedCollation;
    for (const auto& section : suggested.sections) {
      IntentItemSection<EntityDescription> copy{section.title, {}};
      for (const auto& entity : section.items) copy.items.push_back(describeEntity(entity));
      described.sections.push_back(std::move(copy));
    }
    return described;
  };
  erased.defaultResult = []() -> std::optional<EntityDescription> {
    const auto found = Q{}.defaultResult();
    if (!found) return std::nullopt;
    return describeEntity(*found);
  };
  return erased;
}

// JSON forms for the editor: an entity is {"id","title"[,"subtitle"]}; a
// collection is {"sections":[{["title",]"entities":[...]}]} plus
// "promptLabel" when it has one.
foundation::JSONValue entityJSON(const EntityDescription& entity);
foundation::JSONValue collectionJSON(const IntentItemCollection<EntityDescription>& collection);

}  // namespace platform::intents
