/*
 * Converts the exchanged records to and from JSON, and clock instants to the whole milliseconds
 * they carry. Incoming bytes pass through decodeObject and then the member helpers, and the first
 * failure gives up the whole record, so a caller never receives a half-filled one.
 */
#include "widgets/channel/widget_command_records.h"

#include <cmath>

namespace plenda {
namespace {

using platform::foundation::JSONValue;

// Gives nothing for text that does not parse or whose top level is not an object, such as an
// array. The members are moved out of the local document, which is not used again.
std::optional<JSONValue::Object> decodeObject(std::string_view bytes) {
  auto document = JSONValue::parse(bytes);
  if (!document || document->object() == nullptr) return std::nullopt;
  return std::move(*document->object());
}

// A required member: present, not null, of its type.
bool requiredString(const JSONValue::Object& object, std::string_view key, std::string& out) {
  const auto found = object.find(key);
  if (found == object.end() || found->second.string() == nullptr) return false;
  out = *found->second.string();
  return true;
}

// `out` is written only on success; a value that integer() does not accept fails like a missing
// key.
bool requiredInteger(const JSONValue::Object& object, std::string_view key, std::int64_t& out) {
  const auto found = object.find(key);
  if (found == object.end()) return false;
  const auto value = found->second.integer();
  if (!value) return false;
  out = *value;
  return true;
}

// An optional member: absent or null give nothing; another type fails.
template <class T, class Read>
bool optionalMember(const JSONValue::Object& object, std::string_view key, std::optional<T>& out, Read read) {
  const auto found = object.find(key);
  // `out` keeps its initial value, so the caller cannot tell null from absent.
  if (found == object.end() || found->second.isNull()) return true;
  // `read` gives an empty optional for the wrong type: "message": 5 fails the decode, while
  // "message": null passed above.
  auto value = read(found->second);
  if (!value) return false;
  out = std::move(*value);
  return true;
}

}  // namespace

std::optional<std::int64_t> millisecondsSince1970(double instant) {
  // 1.9996 s gives 1999 and -0.0005 s gives 0. Infinity and NaN pass through trunc and are caught
  // below.
  const double milliseconds = std::trunc(instant * 1000.0);
  // 2^63 is exact as a double; every double below it converts.
  constexpr double kLimit = 9223372036854775808.0;
  // The bounds differ because -2^63 fits in 64 bits and 2^63 does not. The test must precede the
  // cast, which is undefined for a value out of range.
  if (!std::isfinite(milliseconds) || milliseconds >= kLimit || milliseconds < -kLimit) return std::nullopt;
  return static_cast<std::int64_t>(milliseconds);
}

JSONValue WidgetCompletionRequest::jsonValue() const {
  return JSONValue::Object{
      {"accountKey", accountKey}, {"actionToken", actionToken}, {"complete", complete},
      {"createdAt", createdAt},   {"expiresAt", expiresAt},     {"requestId", requestId},
      {"schemaVersion", schemaVersion},
  };
}

JSONValue WidgetTomatoRequest::jsonValue() const {
  return JSONValue::Object{
      {"accountKey", accountKey}, {"actionToken", actionToken}, {"command", command},
      {"createdAt", createdAt},   {"expiresAt", expiresAt},     {"requestId", requestId},
      {"schemaVersion", schemaVersion},
  };
}

std::optional<WidgetCompletionResult> WidgetCompletionResult::decode(std::string_view bytes) {
  const auto object = decodeObject(bytes);
  if (!object) return std::nullopt;
  WidgetCompletionResult result;
  if (!requiredString(*object, "requestId", result.requestId)) return std::nullopt;
  // Only the type is checked here, so an unknown or empty status still decodes.
  if (!requiredString(*object, "status", result.status)) return std::nullopt;
  const auto readString = [](const JSONValue& value) -> std::optional<std::string> {
    if (const auto* text = value.string()) return *text;
    return std::nullopt;
  };
  if (!optionalMember(*object, "message", result.message, readString)) return std::nullopt;
  // Absent stays distinct from false; controlTomato compares with true, so it treats both as no
  // confirmation needed.
  if (!optionalMember(*object, "requiresConfirmation", result.requiresConfirmation,
                      [](const JSONValue& value) { return value.boolean(); })) {
    return std::nullopt;
  }
  return result;
}

JSONValue WidgetListSelection::jsonValue() const {
  return JSONValue::Object{
      {"accountKey", accountKey},
      {"listId", listId},
      {"schemaVersion", schemaVersion},
      {"updatedAt", updatedAt},
  };
}

// Any integer passes for the version and the time; hasRecentSelection judges their values.
std::optional<WidgetListSelection> WidgetListSelection::decode(std::string_view bytes) {
  const auto object = decodeObject(bytes);
  if (!object) return std::nullopt;
  WidgetListSelection selection;
  if (!requiredInteger(*object, "schemaVersion", selection.schemaVersion)) return std::nullopt;
  if (!requiredString(*object, "accountKey", selection.accountKey)) return std::nullopt;
  if (!requiredString(*object, "listId", selection.listId)) return std::nullopt;
  if (!requiredInteger(*object, "updatedAt", selection.updatedAt)) return std::nullopt;
  return selection;
}

}  // namespace plenda
