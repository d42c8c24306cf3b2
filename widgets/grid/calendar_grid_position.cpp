/*
 * Turns a stored grid position into JSON and back. decode() first collects every required member,
 * gives up if one is missing or of the wrong type, and only then fills a record, so a caller gets
 * a complete position or none. It judges form alone: whether the anchor is a real day, or the
 * record fits the snapshot, is decided by the code that reads positions.
 */
#include "widgets/grid/calendar_grid_position.h"

namespace plenda {

using platform::foundation::JSONValue;

JSONValue CalendarGridPosition::jsonValue() const {
  JSONValue::Object object{
      {"viewID", viewID},
      {"mode", rawValue(mode)},
      {"accountKey", accountKey},
      {"timeZone", timeZone},
      {"generationMonth", generationMonth},
      {"currentMonth", currentMonth},
      {"anchor", anchor},
      {"updatedAt", updatedAt},
  };
  if (selectedDate) object.emplace("selectedDate", *selectedDate);
  if (revision) object.emplace("revision", *revision);
  if (followsToday) object.emplace("followsToday", *followsToday);
  if (configurationAppliedAt) object.emplace("configurationAppliedAt", *configurationAppliedAt);
  return object;
}

namespace {

// An optional member: absent or null holds nothing; otherwise `read` must
// give a value of the right type, else the whole record fails.
template <class T, class Read>
bool readOptional(const JSONValue& json, std::string_view key, std::optional<T>& into, Read read) {
  // The target stays empty for an absent or null member, so the two cannot be told apart
  // afterwards.
  const auto* value = json.find(key);
  if (value == nullptr || value->isNull()) return true;
  auto typed = read(*value);
  // Tests whether a value was read, not the value itself: a stored followsToday of false passes.
  if (!typed) return false;
  into = std::move(*typed);
  return true;
}

std::optional<std::string> text(const JSONValue& value) {
  if (const auto* string = value.string()) return *string;
  return std::nullopt;
}

}  // namespace

std::optional<CalendarGridPosition> CalendarGridPosition::decode(std::string_view bytes) {
  const auto json = JSONValue::parse(bytes);
  if (!json || !json->object()) return std::nullopt;
  // The pointers returned lead into the parsed JSON, which therefore has to outlive the copies
  // made below; null stands for both a missing member and one that is no string.
  const auto required = [&](std::string_view key) -> const std::string* {
    const auto* value = json->find(key);
    return value ? value->string() : nullptr;
  };
  const auto* viewID = required("viewID");
  const auto* mode = required("mode");
  const auto* accountKey = required("accountKey");
  const auto* timeZone = required("timeZone");
  const auto* generationMonth = required("generationMonth");
  const auto* currentMonth = required("currentMonth");
  const auto* anchor = required("anchor");
  const auto* updatedAt = json->find("updatedAt");
  const auto updatedMs = updatedAt ? updatedAt->number() : std::nullopt;
  if (!viewID || !mode || !accountKey || !timeZone || !generationMonth || !currentMonth ||
      !anchor || !updatedMs) {
    return std::nullopt;
  }
  // A different spelling such as "Month" fails the whole record instead of falling back to the
  // default mode.
  const auto parsedMode = calendarGridMode(*mode);
  if (!parsedMode) return std::nullopt;

  CalendarGridPosition position;
  position.viewID = *viewID;
  position.mode = *parsedMode;
  position.accountKey = *accountKey;
  position.timeZone = *timeZone;
  position.generationMonth = *generationMonth;
  position.currentMonth = *currentMonth;
  position.anchor = *anchor;
  position.updatedAt = *updatedMs;
  // The first member of a wrong type ends the reading, and the partly filled record is dropped.
  const bool optionalsRead =
      readOptional(*json, "selectedDate", position.selectedDate, text) &&
      readOptional(*json, "revision", position.revision, text) &&
      readOptional(*json, "followsToday", position.followsToday,
                   [](const JSONValue& v) { return v.boolean(); }) &&
      readOptional(*json, "configurationAppliedAt", position.configurationAppliedAt,
                   [](const JSONValue& v) { return v.number(); });
  if (!optionalsRead) return std::nullopt;
  return position;
}

}  // namespace plenda
