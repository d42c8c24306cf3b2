#pragma once

#include <optional>
#include <string>

#include "platform/foundation/calendar.h"

namespace plenda {

// The role of a task's date in a list row; it picks the colour of the label.
enum class WidgetListDateRole {
  dated,     // a date that is neither the reference day nor overdue, or a text that is no valid date
  dueToday,  // the reference day (completed tasks too)
  overdue,   // before the reference day, task not completed
  undated,   // no date
};

// The short Chinese date label of a task row and its role. Date keys are read
// as three decimal numbers separated by "-" and must name a real day of the
// calendar; days are counted by calendar date, never by elapsed seconds.
// Reads no clock: the reference instant is the entry's date.
struct WidgetListDateFormatter {
  static WidgetListDateRole role(const std::optional<std::string>& date, double relativeTo,
                                 const platform::foundation::Calendar& calendar, bool complete);
  static std::string label(const std::optional<std::string>& date, double relativeTo,
                           const platform::foundation::Calendar& calendar);
};

}  // namespace plenda
