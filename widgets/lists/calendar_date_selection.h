#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/json_value.h"
#include "widgets/channel/container_record.h"

namespace plenda {

// The selected day of one calendar overview view and account, stored in
// "calendar-selections". All six fields are required.
struct CalendarDateSelection {
  std::string viewID;      // lower case
  std::string accountKey;  // 64 lowercase hexadecimal characters
  std::string timeZone;
  std::string month;     // "yyyy-MM", the month in which the day was chosen
  std::string date;      // "yyyy-MM-dd"
  double updatedAt = 0;  // milliseconds since 1970, fraction kept

  platform::foundation::JSONValue jsonValue() const;
  // Strict: a JSON object whose six keys are present with their types (a
  // number of either kind for updatedAt); other keys are ignored.
  static std::optional<CalendarDateSelection> decode(std::string_view bytes);

  friend bool operator==(const CalendarDateSelection&, const CalendarDateSelection&) = default;
};

template <>
inline constexpr bool isContainerRecord<CalendarDateSelection> = true;

}  // namespace plenda
