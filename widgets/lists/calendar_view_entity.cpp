#include "widgets/lists/calendar_view_entity.h"

#include "platform/foundation/uuid.h"

namespace plenda {

CalendarViewEntity CalendarViewEntity::make() {
  return {platform::foundation::randomUUIDString()};
}

bool isCanonicalUUID(std::string_view id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

bool CalendarViewEntity::isValidID(const std::optional<std::string>& id) {
  return id && isCanonicalUUID(*id);
}

std::vector<CalendarViewEntity> CalendarViewQuery::entities(const std::vector<std::string>& ids) const {
  std::vector<CalendarViewEntity> found;
  for (const auto& id : ids) {
    if (isCanonicalUUID(id)) found.push_back({id});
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
