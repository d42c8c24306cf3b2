#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/json_value.h"
#include "widgets/channel/container_record.h"

namespace plenda {

// The records that the extension and the host exchange as files. Times are
// milliseconds since 1970 as 64-bit integers.

inline constexpr std::int64_t kCommandSchemaVersion = 1;
inline constexpr std::int64_t kCommandLifetimeMs = 10000;

// An instant (seconds since 1970) in whole milliseconds, truncated toward
// zero; nothing when the instant is not finite or does not fit.
std::optional<std::int64_t> millisecondsSince1970(double instant);

// A request to set one to-do's completion ("actions").
struct WidgetCompletionRequest {
  std::int64_t schemaVersion = kCommandSchemaVersion;
  std::string requestId;
  std::string accountKey;
  std::string actionToken;
  bool complete = false;
  std::int64_t createdAt = 0;
  std::int64_t expiresAt = 0;

  platform::foundation::JSONValue jsonValue() const;
  friend bool operator==(const WidgetCompletionRequest&, const WidgetCompletionRequest&) = default;
};

// A request to start or stop the focus timer ("tomato-actions").
struct WidgetTomatoRequest {
  std::int64_t schemaVersion = kCommandSchemaVersion;
  std::string requestId;
  std::string accountKey;
  std::string actionToken;
  std::string command;  // "start", "request-stop-focus", "stop-rest" (or empty)
  std::int64_t createdAt = 0;
  std::int64_t expiresAt = 0;

  platform::foundation::JSONValue jsonValue() const;
  friend bool operator==(const WidgetTomatoRequest&, const WidgetTomatoRequest&) = default;
};

// The host's answer to either request, under the request's file name.
struct WidgetCompletionResult {
  std::string requestId;
  std::string status;  // "handled" or "rejected"; the transport refuses anything else
  std::optional<std::string> message;
  std::optional<bool> requiresConfirmation;

  // Strict: an object whose `requestId` and `status` are strings and whose
  // `message` and `requiresConfirmation`, when present and not null, are a
  // string and a boolean. Other keys are ignored. Zero bytes never decode.
  static std::optional<WidgetCompletionResult> decode(std::string_view bytes);
  friend bool operator==(const WidgetCompletionResult&, const WidgetCompletionResult&) = default;
};

// The hint that the extension would like a list summary prepared
// ("list-selections"); all four keys are required.
struct WidgetListSelection {
  std::int64_t schemaVersion = kCommandSchemaVersion;
  std::string accountKey;
  std::string listId;
  std::int64_t updatedAt = 0;

  platform::foundation::JSONValue jsonValue() const;
  static std::optional<WidgetListSelection> decode(std::string_view bytes);
  friend bool operator==(const WidgetListSelection&, const WidgetListSelection&) = default;
};

template <>
inline constexpr bool isContainerRecord<WidgetCompletionRequest> = true;
template <>
inline constexpr bool isContainerRecord<WidgetTomatoRequest> = true;
template <>
inline constexpr bool isContainerRecord<WidgetListSelection> = true;

}  // namespace plenda
