#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/json_value.h"
#include "widgets/channel/container_record.h"
#include "widgets/grid/calendar_grid_mode.h"

namespace plenda {

// One stored calendar grid position: which period a widget view shows and
// which day is selected, in "calendar-grid-positions". Times are
// milliseconds since 1970. Per-mode month positions carry neither revision,
// followsToday nor configurationAppliedAt; all other positions carry all three.
struct CalendarGridPosition {
  std::string viewID;  // lower case
  CalendarGridMode mode = CalendarGridMode::month;
  std::string accountKey;       // of the snapshot it was written against
  std::string timeZone;         // the snapshot's at writing
  std::string generationMonth;  // "yyyy-MM" of the snapshot's today at writing
  std::string currentMonth;     // "yyyy-MM" of the writing time
  std::string anchor;           // "yyyy-MM-dd": the first day of the shown period
  std::optional<std::string> selectedDate;
  double updatedAt = 0;
  std::optional<std::string> revision;  // a lowercase UUID, new on every write
  std::optional<bool> followsToday;     // the anchor follows the current period
  std::optional<double> configurationAppliedAt;

  // The JSON object, absent optionals left out.
  platform::foundation::JSONValue jsonValue() const;
  // Strict: a JSON object with every required key present in its JSON type
  // (a number of either kind for the times), the mode one of its three raw
  // values, and each optional key absent, null, or of its type. Other keys
  // are ignored. Nothing on any failure.
  static std::optional<CalendarGridPosition> decode(std::string_view bytes);

  friend bool operator==(const CalendarGridPosition&, const CalendarGridPosition&) = default;
};

template <>
inline constexpr bool isContainerRecord<CalendarGridPosition> = true;

}  // namespace plenda
