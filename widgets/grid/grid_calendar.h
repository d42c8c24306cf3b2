#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/foundation/calendar.h"
#include "widgets/core/widget_snapshot.h"
#include "widgets/grid/calendar_grid_mode.h"
#include "widgets/grid/calendar_grid_position.h"

namespace plenda {

// The grid's date rules over one snapshot's calendar (Gregorian, in the
// snapshot's zone, weeks starting as the snapshot says), made once per
// operation so that its many date checks share one calendar. Days are
// counted by date: every date it gives is the first instant of its day, so a
// day whose midnight the zone skips does not move the days after it.
// Holds a reference to the snapshot, which must outlive it; one operation
// (one thread) uses it.
class GridCalendar {
 public:
  explicit GridCalendar(const WidgetSnapshot& snapshot);

  const WidgetSnapshot& snapshot() const { return snapshot_; }
  std::string key(double instant) const;
  // "yyyy-MM" of the instant.
  std::string monthKey(double instant) const { return key(instant).substr(0, 7); }
  // The first seven characters of the snapshot's today.
  std::string generationMonth() const { return snapshot_.today.substr(0, 7); }

  // The start of the day of a strict "yyyy-MM-dd" key naming a real day.
  std::optional<double> date(std::string_view key) const;
  // The start of the month (month) or the week (week, fortnight) that holds
  // the instant.
  std::optional<double> periodStart(double instant, CalendarGridMode mode) const;
  std::string defaultAnchor(CalendarGridMode mode, double now) const;
  std::vector<double> visibleDates(std::string_view anchor, CalendarGridMode mode) const;
  bool validAnchor(std::string_view anchor, CalendarGridMode mode) const;
  std::optional<std::string> shiftedAnchor(std::string_view anchor, int direction,
                                           CalendarGridMode mode) const;

  // Whether one of the snapshot's days has this date.
  bool isSnapshotDay(std::string_view key) const { return days().contains(key); }
  // Whether the key is that of one of the visible dates of the anchor.
  bool isVisibleDay(std::string_view key, std::string_view anchor, CalendarGridMode mode) const;

 private:
  // The start of a day given by year, month and a day number that may
  // roll over into the months around it (0 is the last of the month before).
  std::optional<double> dayStart(int year, int month, int day) const;

  // The dates of the snapshot's days, gathered at the first question about
  // them (the views make a calendar for each button and never ask).
  const std::unordered_set<std::string_view>& days() const;

  const WidgetSnapshot& snapshot_;
  platform::foundation::Calendar calendar_;
  mutable std::optional<std::unordered_set<std::string_view>> days_;
};

// The four navigation operations, exactly.
bool isGridOperation(std::string_view operation);

// Whether a stored record still belongs to this view (letter case aside),
// mode (when one is given), the snapshot's account, zone and generation
// month, and the calendar month of `now`, and was not written more than 60 s
// after now.
bool matchesSnapshot(const CalendarGridPosition& record, std::string_view viewID,
                     std::optional<CalendarGridMode> mode, const GridCalendar& grid, double now);

// Whether a position carries what per-mode week positions and all unified
// positions carry: a UUID revision, followsToday, and a finite
// configurationAppliedAt from 0 to now + 60 s.
bool hasRevisionFields(const CalendarGridPosition& record, double now);

// Where one navigation takes a position.
struct GridMove {
  std::string anchor;
  std::optional<std::string> selectedDate;
  bool followsToday = false;
};

// Applies "today", "select", "previous" or "next" with its value to the
// current anchor. Throws CalendarGridError::stalePosition when the value
// does not fit the operation. (A per-mode month "today" removes its file
// instead and never comes here.)
GridMove gridMove(const GridCalendar& grid, std::string_view operation, std::string_view value,
                  const std::string& anchor, CalendarGridMode mode, double now);

}  // namespace plenda
