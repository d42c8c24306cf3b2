/*
 * Passes the grid's links on to the list entry's URL builder and works out which day counts as
 * selected.
 */
#include "widgets/grid/calendar_grid_links.h"

namespace plenda {

std::optional<std::string> calendarGridLink(const CalendarGridEntry& entry, std::string date,
                                            std::optional<std::string> task, bool add) {
  return entry.listEntry().url(true, std::move(date), std::move(task), add);
}

std::string calendarGridSelectedDateKey(const CalendarGridEntry& entry) {
  // A position without a selected day falls through to the entry's date.
  if (entry.position && entry.position->selectedDate) return *entry.position->selectedDate;
  if (entry.snapshot) return entry.snapshot->dateKey(entry.date);
  return "";
}

}  // namespace plenda
