/*
 * Makes and checks the ids that tell calendar widgets apart; the query restores stored ids and
 * draws a new one for each suggestion or default.
 */
#include "widgets/lists/calendar_view_entity.h"

#include "platform/foundation/uuid.h"

namespace plenda {

CalendarViewEntity CalendarViewEntity::make() {
  return {platform::foundation::randomUUIDString()};
}

bool CalendarViewEntity::isValidID(const std::optional<std::string>& id) {
  return id && platform::foundation::isCanonicalUUID(*id);
}

std::vector<CalendarViewEntity> CalendarViewQuery::entities(const std::vector<std::string>& ids) const {
  std::vector<CalendarViewEntity> found;
  for (const auto& id : ids) {
    // Malformed ids are dropped silently, so the result may be shorter than the request; order and
    // duplicates are kept.
    if (platform::foundation::isCanonicalUUID(id)) found.push_back({id});
  }
  return found;
}

platform::intents::IntentItemCollection<CalendarViewEntity> CalendarViewQuery::suggestedEntities() const {
  return platform::intents::IntentItemCollection<CalendarViewEntity>::list({CalendarViewEntity::make()});
}

std::optional<CalendarViewEntity> CalendarViewQuery::defaultResult() const {
  return CalendarViewEntity::make();
}

}  // namespace plenda
