/*
 * Turns type-erased entities and suggestion collections into JSON for the editor, with
 * collectionJSON passing each section's items through entityJSON in their given order.
 */
#include "platform/intents/entity_query.h"

namespace platform::intents {

using foundation::JSONValue;

JSONValue entityJSON(const EntityDescription& entity) {
  JSONValue::Object object{{"id", entity.id}, {"title", entity.display.title}};
  // An absent subtitle leaves the key out instead of writing null; one that is present but empty
  // is still written.
  if (entity.display.subtitle) object.emplace("subtitle", *entity.display.subtitle);
  return object;
}

JSONValue collectionJSON(const IntentItemCollection<EntityDescription>& collection) {
  JSONValue::Array sections;
  for (const auto& section : collection.sections) {
    JSONValue::Array entities;
    for (const auto& entity : section.items) entities.push_back(entityJSON(entity));
    JSONValue::Object object{{"entities", std::move(entities)}};
    if (section.title) object.emplace("title", *section.title);
    sections.emplace_back(std::move(object));
  }
  JSONValue::Object object{{"sections", std::move(sections)}};
  if (collection.promptLabel) object.emplace("promptLabel", *collection.promptLabel);
  return object;
}

}  // namespace platform::intents
