/*
 * Does the date arithmetic of the grid and decides which positions are acceptable. Instants and
 * "yyyy-MM-dd" keys convert both ways through the snapshot's calendar, and periods, visible dates
 * and shifts are built on that pair. validAnchor is the central rule: an anchor must be the first
 * day of its period, and the snapshot must hold the period's days. gridMove applies these rules to
 * a button's operation, while matchesSnapshot and hasRevisionFields judge stored records.
 */
#include "widgets/grid/grid_calendar.h"

#include <cmath>

#include "platform/foundation/uuid.h"
#include "widgets/grid/calendar_grid_error.h"
#include "widgets/lists/calendar_state.h"

namespace plenda {
namespace {

using platform::foundation::CalendarUnit;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// "dddd-dd-dd" with ASCII digits, and nothing else.
bool hasDateKeyForm(std::string_view key) {
  if (key.size() != 10 || key[4] != '-' || key[7] != '-') return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (i != 4 && i != 7 && !isDigit(key[i])) return false;
  }
  return true;
}

// Expects text already checked by hasDateKeyForm; with four digits at most the value cannot
// overflow.
int digits(std::string_view text) {
  int value = 0;
  for (const char c : text) value = value * 10 + (c - '0');
  return value;
}

// Six, one and two weeks of seven days. The 0 for a value outside the enumerators makes
// visibleDates return an empty list.
int visibleDayCount(CalendarGridMode mode) {
  switch (mode) {
    case CalendarGridMode::month:
      return 42;
    case CalendarGridMode::week:
      return 7;
    case CalendarGridMode::fortnight:
      return 14;
  }
  return 0;
}

}  // namespace

GridCalendar::GridCalendar(const WidgetSnapshot& snapshot)
    : snapshot_(snapshot), calendar_(snapshot.calendar()) {}

// The set is built on the first call and kept. It holds views into the date strings of snapshot_,
// so those strings must stay in place and unchanged while the set is in use.
const std::unordered_set<std::string_view>& GridCalendar::days() const {
  if (!days_) {
    days_.emplace();
    for (const auto& day : snapshot_.days) days_->insert(day.date);
  }
  return *days_;
}

std::string GridCalendar::key(double instant) const {
  return formatDateKey(calendar_, instant);
}

std::optional<double> GridCalendar::dayStart(int year, int month, int day) const {
  return calendar_.date(year, month, day);
}

// Accepts a key only if converting it to an instant and back gives the same text. For 2023-02-30
// the instant falls on 2 March, whose key is 2023-03-02, so the result is empty.
std::optional<double> GridCalendar::date(std::string_view key) const {
  if (!hasDateKeyForm(key)) return std::nullopt;
  const auto instant =
      dayStart(digits(key.substr(0, 4)), digits(key.substr(5, 2)), digits(key.substr(8, 2)));
  // A day that does not exist (the 30th of February, a 13th month) rolls
  // over into another day, whose key then differs.
  if (!instant || formatDateKey(calendar_, *instant) != key) return std::nullopt;
  return instant;
}

std::optional<double> GridCalendar::periodStart(double instant, CalendarGridMode mode) const {
  const auto parts = calendar_.components(instant);
  // Years before the common era have no key of their own.
  if (!parts || parts->era != 1) return std::nullopt;
  if (mode == CalendarGridMode::month) return dayStart(parts->year, parts->month, 1);
  // Counts the days since the week began; adding 7 keeps the remainder from going negative. With
  // Sunday as weekday 1 and weeks starting on Monday (2), a Sunday gives (1 - 2 + 7) % 7 = 6.
  const int offset = (parts->weekday - calendar_.firstWeekday() + 7) % 7;
  // The day number may be zero or below, and the calendar rolls it back into the month before.
  // Wednesday 2024-05-01 has offset 2, so day -1 of May is 29 April. A fortnight starts with the
  // same week as a single week does.
  return dayStart(parts->year, parts->month, parts->day - offset);
}

// If no period start can be found the key of now itself is returned, which need not be a valid
// anchor, so code that stores the result checks it with validAnchor first.
std::string GridCalendar::defaultAnchor(CalendarGridMode mode, double now) const {
  const auto start = periodStart(now, mode);
  return key(start ? *start : now);
}

std::vector<double> GridCalendar::visibleDates(std::string_view anchor,
                                               CalendarGridMode mode) const {
  std::vector<double> dates;
  const auto start = date(anchor);
  if (!start) return dates;
  const auto parts = calendar_.components(*start);
  if (!parts) return dates;
  int first = parts->day;
  if (mode == CalendarGridMode::month) {
    // The six-row frame begins with the week that holds the anchor.
    first -= (parts->weekday - calendar_.firstWeekday() + 7) % 7;
  }
  const int count = visibleDayCount(mode);
  dates.reserve(static_cast<std::size_t>(count));
  // Each date is built from a day number rather than by adding 24 hours, so days that are longer
  // or shorter at a clock change do not shift the later ones. A day the calendar cannot make is
  // left out, and the list can then be shorter than count.
  for (int i = 0; i < count; ++i) {
    if (const auto day = dayStart(parts->year, parts->month, first + i)) dates.push_back(*day);
  }
  return dates;
}

bool GridCalendar::validAnchor(std::string_view anchor, CalendarGridMode mode) const {
  const auto start = date(anchor);
  if (!start) return false;
  const auto period = periodStart(*start, mode);
  // A date inside the period is not enough: 2024-05-15 is refused as a month anchor because its
  // period starts at 2024-05-01.
  if (!period || key(*period) != anchor) return false;
  if (days().empty()) return false;
  // A month needs only its own days in the snapshot. The days of neighbouring months that fill the
  // 42 cells may be missing, or the outermost month of a snapshot could not be shown.
  if (mode == CalendarGridMode::month) {
    const auto parts = calendar_.components(*start);
    const auto length = calendar_.daysInMonth(*start);
    if (!parts || !length) return false;
    for (int i = 0; i < *length; ++i) {
      const auto day = dayStart(parts->year, parts->month, 1 + i);
      if (!day || !isSnapshotDay(key(*day))) return false;
    }
    return true;
  }
  // For a week or a fortnight every visible day must be there. The size check comes first, because
  // a date left out by visibleDates would otherwise go unnoticed.
  const auto dates = visibleDates(anchor, mode);
  if (dates.size() != static_cast<std::size_t>(visibleDayCount(mode))) return false;
  for (const double day : dates) {
    if (!isSnapshotDay(key(day))) return false;
  }
  return true;
}

// Moves an anchor by one whole period, so a fortnight moves by 14 days. The result must be a valid
// anchor again, which stops the movement at the edge of the snapshot's days.
std::optional<std::string> GridCalendar::shiftedAnchor(std::string_view anchor, int direction,
                                                       CalendarGridMode mode) const {
  if (direction != 1 && direction != -1) return std::nullopt;
  const auto start = date(anchor);
  if (!start) return std::nullopt;
  std::optional<double> shifted;
  switch (mode) {
    case CalendarGridMode::month:
      shifted = calendar_.dateByAdding(CalendarUnit::month, direction, *start);
      break;
    case CalendarGridMode::week:
      shifted = calendar_.dateByAdding(CalendarUnit::day, 7 * direction, *start);
      break;
    case CalendarGridMode::fortnight:
      shifted = calendar_.dateByAdding(CalendarUnit::day, 14 * direction, *start);
      break;
  }
  if (!shifted) return std::nullopt;
  auto result = key(*shifted);
  if (!validAnchor(result, mode)) return std::nullopt;
  return result;
}

// An anchor that is not a proper date key shows no days, so the answer is then false.
bool GridCalendar::isVisibleDay(std::string_view dayKey, std::string_view anchor,
                                CalendarGridMode mode) const {
  for (const double day : visibleDates(anchor, mode)) {
    if (key(day) == dayKey) return true;
  }
  return false;
}

bool isGridOperation(std::string_view operation) {
  return operation == "previous" || operation == "next" || operation == "select" ||
         operation == "today";
}

// A record is tied to its view, account, time zone and two months. As currentMonth is compared
// with the month of now, a record stops matching when a new month begins. updatedAt is in
// milliseconds and may lie up to one minute ahead of the clock.
bool matchesSnapshot(const CalendarGridPosition& record, std::string_view viewID,
                     std::optional<CalendarGridMode> mode, const GridCalendar& grid, double now) {
  const auto& snapshot = grid.snapshot();
  return lowercasedViewID(record.viewID) == lowercasedViewID(viewID) &&
         (!mode || record.mode == *mode) && record.accountKey == snapshot.accountKey &&
         record.timeZone == snapshot.timeZone && record.generationMonth == grid.generationMonth() &&
         record.currentMonth == grid.monthKey(now) && std::isfinite(record.updatedAt) &&
         record.updatedAt <= now * 1000.0 + 60000.0;
}

// Older records may lack these optional fields. A true result means that all three hold values and
// may be dereferenced.
bool hasRevisionFields(const CalendarGridPosition& record, double now) {
  if (!record.revision || !platform::foundation::isCanonicalUUID(*record.revision)) return false;
  if (!record.followsToday) return false;
  if (!record.configurationAppliedAt) return false;
  const double applied = *record.configurationAppliedAt;
  return std::isfinite(applied) && applied >= 0 && applied <= now * 1000.0 + 60000.0;
}

// Works out the position after an operation without storing it. Whatever does not fit the given
// anchor and snapshot throws stalePosition, so a button drawn for an earlier state has no effect.
GridMove gridMove(const GridCalendar& grid, std::string_view operation, std::string_view value,
                  const std::string& anchor, CalendarGridMode mode, double now) {
  if (operation == "today") {
    if (!value.empty()) throw CalendarGridError::stalePosition();
    auto today = grid.defaultAnchor(mode, now);
    if (!grid.validAnchor(today, mode)) throw CalendarGridError::stalePosition();
    return {std::move(today), std::nullopt, true};
  }
  if (operation == "select") {
    if (!grid.isSnapshotDay(value) || !grid.isVisibleDay(value, anchor, mode)) {
      throw CalendarGridError::stalePosition();
    }
    // A selection leaves the period where it is and stops it from following today, as the last
    // value shows.
    return {anchor, std::string(value), false};
  }
  if (operation == "previous" || operation == "next") {
    const auto shifted = grid.shiftedAnchor(anchor, operation == "previous" ? -1 : 1, mode);
    // The value is the anchor the button expects to reach. From 2024-05-01 in month mode, "next"
    // must carry 2024-06-01; if the position has moved since the button was drawn, the two differ
    // and the move is refused.
    if (!shifted || *shifted != value) throw CalendarGridError::stalePosition();
    return {*shifted, std::nullopt, false};
  }
  throw CalendarGridError::stalePosition();
}

}  // namespace plenda
