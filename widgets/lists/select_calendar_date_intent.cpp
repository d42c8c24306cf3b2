/*
 * Runs a tap on a day button: it compares the values the button carries with the current ready
 * snapshot, then removes the view's stored selection or writes a new one. The checks come before
 * any change to storage, so a refused tap throws and leaves the old selection in place. One clock
 * reading serves the validity window, the month check and the comparison with today, so a run
 * across midnight cannot mix two days.
 */
#include "widgets/lists/select_calendar_date_intent.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <system_error>

#include "platform/foundation/owned_entry.h"
#include "platform/foundation/sha256.h"
#include "platform/foundation/time_zone.h"
#include "widgets/channel/widget_command_transport.h"
#include "widgets/core/widget_snapshot_store.h"
#include "widgets/lists/calendar_selection_store.h"
#include "widgets/lists/calendar_state.h"

namespace plenda {
platform::intents::IntentResult SelectCalendarDateIntent::perform(
    const platform::foundation::TaskContext& context) const {
  const double now = context.clock->now();
  const double nowMs = now * 1000.0;
  const auto snapshot = WidgetSnapshotStore::readySnapshot(now);
  if (!snapshot) throw CalendarSelectionError::unavailable();

  const auto& account = *accountKey;
  const auto& view = *viewID;
  const auto& day = *date;
  const auto& dayMonth = *month;
  const auto& zone = *timeZone;

  // The calendar state check, plus the button's account and zone against
  // the snapshot's, in this order.
  const bool usable =
      CalendarSelectionStore::validViewID(view) && snapshot->privacyState == "ready" &&
      platform::foundation::isSHA256Hex(account) && snapshot->accountKey == account &&
      snapshot->timeZone == zone && platform::foundation::deviceTimeZoneIdentifier() == zone &&
      std::isfinite(snapshot->generatedAt) && std::isfinite(snapshot->validUntil) &&
      snapshot->generatedAt <= nowMs + 60000.0 && nowMs < snapshot->validUntil;
  // A snapshot stamped up to 60 seconds ahead of the clock still passes, while validUntil itself
  // is already too late. Without the finite checks an infinite validUntil would not expire.
  if (!usable) throw CalendarSelectionError::unavailable();
  // A button left over from another month is refused here, before its day is looked at.
  if (dayMonth != CalendarSelectionStore::monthKey(*snapshot, now)) throw CalendarSelectionError::staleDate();
  if (!CalendarSelectionStore::validDate(day, dayMonth, *snapshot)) throw CalendarSelectionError::staleDate();

  const auto container = WidgetCommandTransport::containerURL();
  const auto file = CalendarSelectionStore::location(view, account, container);
  if (snapshot->dateKey(now) == day) {
    // Today needs no stored selection. The file alone goes: never a folder
    // or anything below one.
    if (!platform::foundation::removeFileBelow(container, file) && errno != ENOENT) {
      // ENOENT does not get here: with no selection stored there is nothing to remove, and the tap
      // on today succeeds.
      throw std::system_error(errno, std::generic_category(), "the date selection cannot be removed");
    }
    return {};
  }

  CalendarDateSelection selection;
  // The stored id is in lower case, while the file's location above was worked out from the id as
  // the button carries it.
  selection.viewID = lowercasedViewID(view);
  selection.accountKey = account;
  selection.timeZone = zone;
  selection.month = dayMonth;
  selection.date = day;
  selection.updatedAt = nowMs;
  WidgetCommandTransport::writeAtomically(selection, file, container);
  return {};
}

}  // namespace plenda
