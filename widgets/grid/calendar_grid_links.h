#pragma once

#include <optional>
#include <string>

#include "widgets/grid/calendar_grid_entry.h"

namespace plenda {

// The grid's deep links: into the host's calendar, through the entry's list
// entry, on `date` ("" gives an empty date item), for a task or for adding
// an event. Nothing when the host's URL scheme is not configured.
std::optional<std::string> calendarGridLink(const CalendarGridEntry& entry, std::string date,
                                            std::optional<std::string> task = std::nullopt,
                                            bool add = false);

// The day that the widget's own link and the add button open: the
// position's selected day, else the entry's date; empty without a snapshot.
std::string calendarGridSelectedDateKey(const CalendarGridEntry& entry);

}  // namespace plenda
