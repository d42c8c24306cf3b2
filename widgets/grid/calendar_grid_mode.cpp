/*
 * Converts a mode to its text and back, with the same three words in both directions.
 */
#include "widgets/grid/calendar_grid_mode.h"

namespace plenda {

std::string_view rawValue(CalendarGridMode mode) {
  switch (mode) {
    case CalendarGridMode::month:
      return "month";
    case CalendarGridMode::week:
      return "week";
    case CalendarGridMode::fortnight:
      return "fortnight";
  }
  // Reached only with a value outside the enum, which then reads as month.
  return "month";
}

// The match is exact, so "Month" gives nothing.
std::optional<CalendarGridMode> calendarGridMode(std::string_view rawValue) {
  if (rawValue == "month") return CalendarGridMode::month;
  if (rawValue == "week") return CalendarGridMode::week;
  if (rawValue == "fortnight") return CalendarGridMode::fortnight;
  return std::nullopt;
}

}  // namespace plenda
