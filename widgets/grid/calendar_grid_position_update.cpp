// Per-mode positions: the validated read and the navigation update.
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <system_error>

#include "platform/foundation/owned_entry.h"
#include "platform/foundation/uuid.h"
#include "widgets/channel/widget_command_transport.h"
#include "widgets/grid/calendar_grid_error.h"
#include "widgets/grid/calendar_grid_position_store.h"
#include "widgets/grid/grid_calendar.h"
#include "widgets/lists/calendar_state.h"

namespace plenda {
namespace {

// The one reading path of position() and update(), so what is shown and what a tap is checked
// against agree. A position that follows today is moved in the returned copy, and the file stays
// as it was. Stored at 2024-03-04 and read the week after, with weeks starting on Monday, it comes
// back at 2024-03-11 with its old revision, and a button still naming 2024-03-04 is refused as
// stale.
std::optional<CalendarGridPosition> perModePosition(std::string_view viewID, CalendarGridMode mode,
                                                    const GridCalendar& grid, double now,
                                                    const std::filesystem::path& container) {
  const auto& snapshot = grid.snapshot();
  auto record = CalendarGridPositionStore::read(
      CalendarGridPositionStore::location(viewID, mode, snapshot.accountKey, container));
  if (!record) return std::nullopt;
  if (!matchesSnapshot(*record, viewID, mode, grid, now)) return std::nullopt;
  // The stored anchor must still be valid, even when following today is
  // about to replace it.
  if (!grid.validAnchor(record->anchor, mode)) return std::nullopt;
  if (mode != CalendarGridMode::month) {
    // decode() accepts a record without these fields, so the check has to come before followsToday
    // is dereferenced.
    if (!hasRevisionFields(*record, now)) return std::nullopt;
    if (*record->followsToday) {
      record->anchor = grid.defaultAnchor(mode, now);
      // The selected day belonged to the period left behind; kept, it could fall outside the new
      // one and fail the check below.
      record->selectedDate.reset();
    }
  }
  // Today's period may reach past the days the snapshot holds, so the new anchor needs its own
  // check.
  if (!grid.validAnchor(record->anchor, mode)) return std::nullopt;
  if (record->selectedDate && !(grid.isSnapshotDay(*record->selectedDate) &&
                                grid.isVisibleDay(*record->selectedDate, record->anchor, mode))) {
    return std::nullopt;
  }
  return record;
}

}  // namespace

std::optional<CalendarGridPosition> CalendarGridPositionStore::position(
    std::string_view viewID, CalendarGridMode mode, const WidgetSnapshot& snapshot, double now,
    const std::optional<std::filesystem::path>& container) {
  if (!platform::foundation::isCanonicalUUID(viewID)) return std::nullopt;
  if (!calendarStateUsable(snapshot, now)) return std::nullopt;
  const auto directory = calendarStateContainer(container);
  if (!directory) return std::nullopt;
  return perModePosition(viewID, mode, GridCalendar(snapshot), now, *directory);
}

void CalendarGridPositionStore::update(std::string_view accountKey, std::string_view viewID,
                                       CalendarGridMode mode, std::string_view generationMonth,
                                       std::string_view currentMonth, std::string_view timeZone,
                                       std::string_view sourcePosition, std::string_view operation,
                                       std::string_view value, const WidgetSnapshot& snapshot,
                                       double now,
                                       const std::optional<std::filesystem::path>& container,
                                       const platform::foundation::TaskContext& task) {
  // Week and fortnight positions are read, checked and written under the
  // lock, so a second tap with the same token sees the first one's new
  // revision. Month positions have no revision to protect.
  std::optional<platform::foundation::ProcessLock::Holder> lock;
  // Held until the function is left, by return or exception, which covers the write at its end.
  if (mode != CalendarGridMode::month) lock.emplace(weekUpdateLock());

  if (!platform::foundation::isCanonicalUUID(viewID) || accountKey != snapshot.accountKey ||
      timeZone != snapshot.timeZone || !calendarStateUsable(snapshot, now)) {
    throw CalendarGridError::unavailable();
  }
  const GridCalendar grid(snapshot);
  // A button drawn in March and tapped in April carries "2024-03" against "2024-04" and is refused
  // here, before the file lock is taken or a position read.
  if (generationMonth != grid.generationMonth() || currentMonth != grid.monthKey(now) ||
      !isGridOperation(operation)) {
    throw CalendarGridError::stalePosition();
  }
  const auto directory = container ? *container : WidgetCommandTransport::containerURL();
  if (lock) lockContainer(*lock, directory, kWeekLockFile, task);

  // Must follow the file lock: a position read earlier could be replaced by another process before
  // the write.
  const auto stored = perModePosition(viewID, mode, grid, now, directory);
  std::string anchor;
  std::optional<std::string> revision;
  if (stored) {
    anchor = stored->anchor;
    revision = stored->revision;
  } else if (mode == CalendarGridMode::month) {
    // A month without a usable stored position starts at the current one, so its first tap works.
    anchor = grid.defaultAnchor(mode, now);
  } else {
    // Week and fortnight need a stored record; the copy of configurationAppliedAt below relies on
    // this when it dereferences it.
    throw CalendarGridError::stalePosition();
  }
  // The class name is needed because the parameter sourcePosition hides the function.
  if (CalendarGridPositionStore::sourcePosition(anchor, mode, revision) != sourcePosition) {
    throw CalendarGridError::stalePosition();
  }
  // A stored anchor has passed this already; the default month anchor has not.
  if (!grid.validAnchor(anchor, mode)) throw CalendarGridError::stalePosition();

  const auto file = location(viewID, mode, accountKey, directory);
  // Removing the file is enough, as the next read finds nothing and the default month applies; a
  // file already gone counts as done. Week and fortnight go on to gridMove(), since their record
  // carries fields that must survive.
  if (mode == CalendarGridMode::month && operation == "today") {
    if (!value.empty()) throw CalendarGridError::stalePosition();
    // The month of today needs no stored position. The file alone goes,
    // never a folder or what a link points to.
    if (!platform::foundation::removeFileBelow(directory, file) && errno != ENOENT) {
      throw std::system_error(errno, std::generic_category(),
                              "the calendar position cannot be removed");
    }
    return;
  }
  const auto move = gridMove(grid, operation, value, anchor, mode, now);

  CalendarGridPosition written;
  written.viewID = lowercasedViewID(viewID);
  written.mode = mode;
  written.accountKey = std::string(accountKey);
  written.timeZone = std::string(timeZone);
  written.generationMonth = std::string(generationMonth);
  written.currentMonth = std::string(currentMonth);
  written.anchor = move.anchor;
  written.selectedDate = move.selectedDate;
  // The argument is in seconds, the record in milliseconds: 1700000000 becomes 1700000000000.
  written.updatedAt = now * 1000.0;
  if (mode != CalendarGridMode::month) {
    written.revision = platform::foundation::randomUUIDString();
    written.followsToday = move.followsToday;
    // Carried over, because a tap moves the position without applying a configuration.
    written.configurationAppliedAt = stored->configurationAppliedAt;
  }
  WidgetCommandTransport::writeAtomically(written, file, directory);
}

}  // namespace plenda
