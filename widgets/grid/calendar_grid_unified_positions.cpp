// Unified positions: the validated read and the adoption of a widget's
// configured mode.
#include <sys/stat.h>

#include <cmath>

#include "platform/foundation/uuid.h"
#include "widgets/channel/widget_command_transport.h"
#include "widgets/grid/calendar_grid_error.h"
#include "widgets/grid/calendar_grid_position_store.h"
#include "widgets/grid/grid_calendar.h"
#include "widgets/lists/calendar_state.h"

namespace plenda {
namespace {

// Reads a stored position and returns it only if it still fits the snapshot, the view and the
// current month. A missing mode accepts a record of whatever mode it holds, which lets the
// adoption below find one that needs converting.
std::optional<CalendarGridPosition> unifiedPosition(std::string_view viewID,
                                                    std::optional<CalendarGridMode> mode,
                                                    const GridCalendar& grid, double now,
                                                    const std::filesystem::path& file) {
  auto record = CalendarGridPositionStore::read(file);
  if (!record) return std::nullopt;
  // hasRevisionFields has to pass before going on: it establishes that followsToday and
  // configurationAppliedAt hold values, and both are dereferenced later without another check.
  if (!matchesSnapshot(*record, viewID, mode, grid, now) || !hasRevisionFields(*record, now))
    return std::nullopt;
  if (*record->followsToday) {
    // The stored anchor does not matter: the position shows the current period.
    record->anchor = grid.defaultAnchor(record->mode, now);
    // A selection belongs to the stored period, which may be long past, so it is dropped along
    // with the old anchor.
    record->selectedDate.reset();
    if (!grid.validAnchor(record->anchor, record->mode)) return std::nullopt;
    return record;
  }
  // A fixed position keeps its anchor, so the snapshot must still hold that whole period, and a
  // selected day must lie within what the period shows. One bad field discards the whole record
  // rather than being repaired.
  if (!grid.validAnchor(record->anchor, record->mode)) return std::nullopt;
  if (record->selectedDate &&
      !(grid.isSnapshotDay(*record->selectedDate) &&
        grid.isVisibleDay(*record->selectedDate, record->anchor, record->mode))) {
    return std::nullopt;
  }
  return record;
}

// lstat does not follow symbolic links, so a link whose target is gone still counts as present.
// Whatever makes lstat fail, a missing file or a denied lookup, reads as absent.
bool pathExists(const std::filesystem::path& file) {
  struct stat status {};
  return ::lstat(file.c_str(), &status) == 0;
}

}  // namespace

std::optional<CalendarGridPosition> CalendarGridPositionStore::validatedUnifiedPosition(
    std::string_view viewID, std::optional<CalendarGridMode> mode, const WidgetSnapshot& snapshot,
    double now, const std::filesystem::path& file) {
  // The view ID and the snapshot are checked first, so an unusable request returns nothing before
  // the file is read.
  if (!platform::foundation::isCanonicalUUID(viewID)) return std::nullopt;
  if (!calendarStateUsable(snapshot, now)) return std::nullopt;
  return unifiedPosition(viewID, mode, GridCalendar(snapshot), now, file);
}

// Brings the stored position in line with the configured mode. It returns the existing record if
// the mode already matches, and otherwise carries the period over to the new mode and writes a
// fresh record. Unusable input throws unavailable, and a run overtaken by a newer write throws
// stalePosition.
CalendarGridPosition CalendarGridPositionStore::adoptUnifiedConfiguration(
    std::string_view viewID, CalendarGridMode mode, platform::widgetkit::WidgetFamily family,
    const WidgetSnapshot& snapshot, double now, std::optional<double> configurationStartedAt,
    const std::optional<std::filesystem::path>& container,
    const platform::foundation::TaskContext& task) {
  const double start = configurationStartedAt.value_or(now);
  // The holder stays in scope until the function returns, so the read, the comparison and the
  // write below form one step under the lock.
  platform::foundation::ProcessLock::Holder lock(unifiedUpdateLock());

  // The start may lie up to 60 seconds ahead of now. isfinite is needed because negative infinity
  // would pass the comparison.
  if (!platform::foundation::isCanonicalUUID(viewID) || !isUnifiedFamily(family) ||
      !familyAllows(family, mode) || !(std::isfinite(start) && start <= now + 60) ||
      !calendarStateUsable(snapshot, now)) {
    throw CalendarGridError::unavailable();
  }
  const auto directory = container ? *container : WidgetCommandTransport::containerURL();
  lockContainer(lock, directory, kUnifiedLockFile, task);

  const GridCalendar grid(snapshot);
  const auto file = unifiedLocation(viewID, snapshot.accountKey, family, directory);
  auto existing = unifiedPosition(viewID, std::nullopt, grid, now, file);
  // The family-less file of an older layout counts only while the family's
  // own file is not there at all; one that is there but no longer fits
  // blocks it.
  if (!existing && !pathExists(file)) {
    existing =
        unifiedPosition(viewID, std::nullopt, grid, now,
                        unifiedLocation(viewID, snapshot.accountKey, std::nullopt, directory));
  }
  if (existing) {
    // A configuration run that started later has written it already.
    if (*existing->configurationAppliedAt > start * 1000.0)
      throw CalendarGridError::stalePosition();
    // Nothing is written here, so the record keeps its revision and its applied time.
    if (existing->mode == mode) return *existing;
  }

  std::string anchor;
  std::optional<std::string> selection;
  bool followsToday = true;
  if (!existing || existing->followsToday.value_or(true)) {
    anchor = grid.defaultAnchor(mode, now);
  } else {
    // Keep showing the period of what the user looked at last: the selected
    // day, else the first day shown.
    const auto& reference = existing->selectedDate ? *existing->selectedDate : existing->anchor;
    std::optional<std::string> candidate;
    // With weeks starting on Monday, a month position with 2024-05-15 selected turns into the week
    // anchored at 2024-05-13. Without a selection the month's anchor, 2024-05-01, leads to the
    // week of 2024-04-29.
    if (const auto day = grid.date(reference)) {
      if (const auto period = grid.periodStart(*day, mode)) candidate = grid.key(*period);
    }
    // The new period can reach beyond the snapshot's days even where the old one did not, as a
    // week can cross the edge of a month. The current period then takes its place.
    anchor = candidate && grid.validAnchor(*candidate, mode) ? *candidate
                                                             : grid.defaultAnchor(mode, now);
    if (existing->selectedDate && grid.isVisibleDay(*existing->selectedDate, anchor, mode)) {
      selection = existing->selectedDate;
    }
    followsToday = false;
  }
  // The default anchor has not been checked up to here, and a snapshot without the current period
  // would make it unusable.
  if (!grid.validAnchor(anchor, mode)) throw CalendarGridError::unavailable();

  CalendarGridPosition written;
  written.viewID = lowercasedViewID(viewID);
  written.mode = mode;
  written.accountKey = snapshot.accountKey;
  written.timeZone = snapshot.timeZone;
  written.generationMonth = grid.generationMonth();
  written.currentMonth = grid.monthKey(now);
  written.anchor = std::move(anchor);
  written.selectedDate = std::move(selection);
  written.updatedAt = now * 1000.0;
  written.revision = platform::foundation::randomUUIDString();
  written.followsToday = followsToday;
  // This is the time of the write, not the start of the run, so a run that began before this
  // moment and gets the lock later is turned away by the check above.
  written.configurationAppliedAt = now * 1000.0;
  // The record goes to the family's own file even if it was read from the family-less one. From
  // then on that file exists and the older one is no longer consulted.
  WidgetCommandTransport::writeAtomically(written, file, directory);
  return written;
}

}  // namespace plenda
