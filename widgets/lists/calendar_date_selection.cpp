/*
 * Turns a stored day selection into JSON and back; both directions use the same six keys, so a key
 * renamed in one must be renamed in the other.
 */
#include "widgets/lists/calendar_date_selection.h"

namespace plenda {

using platform::foundation::JSONValue;

JSONValue CalendarDateSelection::jsonValue() const {
  return JSONValue::Object{
      {"viewID", viewID}, {"accountKey", accountKey}, {"timeZone", timeZone}, {"month", month},
      {"date", date},     {"updatedAt", updatedAt},
  };
}

std::optional<CalendarDateSelection> CalendarDateSelection::decode(std::string_view bytes) {
  const auto json = JSONValue::parse(bytes);
  if (!json || !json->object()) return std::nullopt;
  // Gives null for a missing key and for a value that is not a string. The pointers lead into
  // json, which must live until the return copies the texts.
  const auto text = [&](std::string_view key) -> const std::string* {
    const auto* value = json->find(key);
    return value ? value->string() : nullptr;
  };
  const auto* viewID = text("viewID");
  const auto* accountKey = text("accountKey");
  const auto* timeZone = text("timeZone");
  const auto* month = text("month");
  const auto* date = text("date");
  const auto* updatedAt = json->find("updatedAt");
  const auto milliseconds = updatedAt ? updatedAt->number() : std::nullopt;
  // Tests presence, not content: an updatedAt of 0 is accepted.
  if (!viewID || !accountKey || !timeZone || !month || !date || !milliseconds) return std::nullopt;
  return CalendarDateSelection{*viewID, *accountKey, *timeZone, *month, *date, *milliseconds};
}

}  // namespace plenda
