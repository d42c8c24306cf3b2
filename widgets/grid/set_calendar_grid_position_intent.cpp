/*
 * Carries out one press of a calendar grid button. The clock is read once, the mode is parsed and
 * a ready snapshot is fetched; then the prefix of the source token picks the path. A "unified-v2:"
 * token leads to moveUnifiedPosition, which checks the button against the snapshot and the stored
 * position and replaces that position with a new record. A "unified:" token counts as stale, and
 * the rest go to the store's per-mode update. A stalePosition error ends in perform as a normal
 * result, while other errors reach the caller.
 */
#include "widgets/grid/set_calendar_grid_position_intent.h"

#include "platform/foundation/uuid.h"
#include "widgets/channel/widget_command_transport.h"
#include "widgets/core/widget_snapshot_store.h"
#include "widgets/grid/calendar_grid_error.h"
#include "widgets/grid/calendar_grid_position_store.h"
#include "widgets/grid/grid_calendar.h"
#include "widgets/lists/calendar_state.h"

namespace plenda {
namespace {

using Store = CalendarGridPositionStore;

// The unified branch: the whole read, check and write under the unified lock.
void moveUnifiedPosition(const SetCalendarGridPositionIntent& intent, CalendarGridMode mode,
                         const WidgetSnapshot& snapshot, double now,
                         const platform::foundation::TaskContext& context) {
  const auto& token = *intent.sourcePosition;
  const auto family = Store::unifiedFamily(token);
  if (!family) throw CalendarGridError::stalePosition();

  platform::foundation::ProcessLock::Holder lock(Store::unifiedUpdateLock());
  const auto& viewID = *intent.viewID;
  const auto& accountKey = *intent.accountKey;
  // A mismatch here throws unavailable, which perform passes on to its caller; the checks that
  // throw stalePosition end the run silently instead.
  if (!platform::foundation::isCanonicalUUID(viewID) || !Store::isUnifiedFamily(*family) ||
      !Store::familyAllows(*family, mode) || accountKey != snapshot.accountKey ||
      *intent.timeZone != snapshot.timeZone || !calendarStateUsable(snapshot, now)) {
    throw CalendarGridError::unavailable();
  }
  const GridCalendar grid(snapshot);
  const auto& operation = *intent.operation;
  // A button drawn in March and pressed in April carries currentMonth "2025-03" against "2025-04"
  // and is stale.
  if (*intent.generationMonth != grid.generationMonth() ||
      *intent.currentMonth != grid.monthKey(now) || !isGridOperation(operation)) {
    throw CalendarGridError::stalePosition();
  }
  const auto directory = WidgetCommandTransport::containerURL();
  Store::lockContainer(lock, directory, Store::kUnifiedLockFile, context);

  const auto file = Store::unifiedLocation(viewID, accountKey, *family, directory);
  // The position is read only after lockContainer, and its token is built anew and compared with
  // the button's, so a press made from a position that has since got another token writes nothing.
  const auto stored = Store::validatedUnifiedPosition(viewID, mode, snapshot, now, file);
  if (!stored || Store::unifiedSourcePosition(*stored, *family) != token)
    throw CalendarGridError::stalePosition();
  const auto move = gridMove(grid, operation, *intent.value, stored->anchor, mode, now);

  CalendarGridPosition written;
  written.viewID = lowercasedViewID(viewID);
  written.mode = mode;
  written.accountKey = accountKey;
  written.timeZone = *intent.timeZone;
  written.generationMonth = *intent.generationMonth;
  written.currentMonth = *intent.currentMonth;
  written.anchor = move.anchor;
  written.selectedDate = move.selectedDate;
  // The clock counts seconds and the record milliseconds: 1700000000.25 is stored as
  // 1700000000250.
  written.updatedAt = now * 1000.0;
  written.revision = platform::foundation::randomUUIDString();
  written.followsToday = move.followsToday;
  // Taken over from the stored position, since a navigation applies no configuration and must not
  // look like a newer one.
  written.configurationAppliedAt = stored->configurationAppliedAt;
  WidgetCommandTransport::writeAtomically(written, file, directory);
}

}  // namespace

platform::intents::IntentResult SetCalendarGridPositionIntent::perform(
    const platform::foundation::TaskContext& context) const {
  const double now = context.clock->now();
  try {
    const auto parsedMode = calendarGridMode(*mode);
    if (!parsedMode) throw CalendarGridError::unavailable();
    const auto snapshot = WidgetSnapshotStore::readySnapshot(now);
    if (!snapshot) throw CalendarGridError::unavailable();
    const auto& token = *sourcePosition;
    if (token.starts_with("unified-v2:")) {
      moveUnifiedPosition(*this, *parsedMode, *snapshot, now, context);
    } else if (token.starts_with("unified:")) {
      // The two prefixes exclude each other, as "unified" is followed by a hyphen in one and a
      // colon in the other, so the order of these tests does not matter.
      throw CalendarGridError::stalePosition();
    } else {
      Store::update(*accountKey, *viewID, *parsedMode, *generationMonth, *currentMonth, *timeZone,
                    token, *operation, *value, *snapshot, now, std::nullopt, context);
    }
  } catch (const CalendarGridError& error) {
    // A button drawn from data that is no longer current changes nothing,
    // and there is nothing to tell the user.
    if (error.errorCase() == CalendarGridError::Case::stalePosition) return {};
    throw;
  }
  return {};
}

}  // namespace plenda
