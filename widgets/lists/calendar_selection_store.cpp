/*
 * Finds the stored day of a calendar view and decides whether it may still be shown.
 * selectedDate() first checks the view id and the snapshot, then reads the one file that
 * location() names, and then compares the record with the request, the snapshot and the present
 * month. validDate() comes last and ties the day to the snapshot's calendar and its list of days.
 * A failed check yields nothing, so callers cannot tell a stale choice from none.
 */
#include "widgets/lists/calendar_selection_store.h"

#include <cmath>
#include <exception>
#include <vector>

#include "platform/foundation/sha256.h"
#include "platform/foundation/uuid.h"
#include "widgets/channel/widget_command_transport.h"
#include "widgets/lists/calendar_state.h"

namespace plenda {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// "dddd-dd-dd" and nothing else.
bool hasDateKeyForm(std::string_view date) {
  // The length is tested first, so the fixed positions exist when they are read.
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
  for (std::size_t i = 0; i < date.size(); ++i) {
    if (i != 4 && i != 7 && !isDigit(date[i])) return false;
  }
  return true;
}

int digits(std::string_view text) {
  int value = 0;
  // Does not check its input: callers pass at most four characters that hasDateKeyForm() has
  // already found to be digits, so the value stays below 10000.
  for (const char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

bool CalendarSelectionStore::validViewID(std::string_view viewID) {
  return platform::foundation::isCanonicalUUID(viewID);
}

std::filesystem::path CalendarSelectionStore::location(std::string_view viewID, std::string_view accountKey,
                                                       const std::filesystem::path& container) {
  // Lowering the id lets both letter cases reach the same file, and hashing gives a name of fixed
  // length that reveals neither id nor account.
  const auto key = lowercasedViewID(viewID) + ":" + std::string(accountKey);
  return container / kFolder / (platform::foundation::sha256Hex(key) + ".json");
}

std::optional<CalendarDateSelection> CalendarSelectionStore::read(const std::filesystem::path& file) {
  return readCalendarStateFile<CalendarDateSelection>(file);
}

std::string CalendarSelectionStore::monthKey(const WidgetSnapshot& snapshot, double now) {
  return snapshot.dateKey(now).substr(0, 7);
}

bool CalendarSelectionStore::validDate(std::string_view date, std::string_view month, const WidgetSnapshot& snapshot) {
  if (!hasDateKeyForm(date)) return false;
  if (date.substr(0, 7) != month) return false;
  const auto calendar = snapshot.calendar();
  // 2025-02-30 comes back as 2025-03-02, whose key differs from the text given.
  const auto instant = calendar.date(digits(date.substr(0, 4)), digits(date.substr(5, 2)), digits(date.substr(8, 2)));
  if (!instant) return false;
  // The calendar rolls a day that does not exist (a 30th of February) into
  // the next month; its key then differs.
  if (formatDateKey(calendar, *instant) != date) return false;
  for (const auto& day : snapshot.days) {
    if (day.date == date) return true;
  }
  return false;
}

std::optional<std::string> CalendarSelectionStore::selectedDate(std::string_view viewID, const WidgetSnapshot& snapshot,
                                                                double now,
                                                                const std::optional<std::filesystem::path>& container) {
  if (!validViewID(viewID)) return std::nullopt;
  if (!calendarStateUsable(snapshot, now)) return std::nullopt;
  const auto directory = calendarStateContainer(container);
  if (!directory) return std::nullopt;
  const auto record = read(location(viewID, snapshot.accountKey, *directory));
  if (!record) return std::nullopt;
  // The record repeats what its file name was hashed from, so a file holding another view's or
  // account's record is not honoured.
  if (lowercasedViewID(record->viewID) != lowercasedViewID(viewID)) return std::nullopt;
  if (record->accountKey != snapshot.accountKey) return std::nullopt;
  if (record->timeZone != snapshot.timeZone) return std::nullopt;
  if (record->month != monthKey(snapshot, now)) return std::nullopt;
  // updatedAt is in milliseconds, now in seconds. The finite check is needed for negative
  // infinity, which would pass the comparison.
  if (!std::isfinite(record->updatedAt) || !(record->updatedAt <= now * 1000.0 + 60000.0)) return std::nullopt;
  if (!validDate(record->date, record->month, snapshot)) return std::nullopt;
  return record->date;
}

}  // namespace plenda
