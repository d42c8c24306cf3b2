/*
 * Holds a task open while the user's confirmation is pending, by re-reading the snapshot until it
 * no longer matches the focus phase the wait began with. Two limits apply side by side: a deadline
 * on the wall clock and a cap on the monotonic clock, so setting the device's time cannot stretch
 * the wait past the cap.
 */
#include "widgets/channel/widget_tomato_confirmation_wait.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/time_zone.h"
#include "widgets/core/widget_snapshot_store.h"

namespace plenda {
namespace {

// Two absent ends match, but an absent and a present one do not.
bool sameEnd(const std::optional<double>& a, const std::optional<double>& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;  // NaN equals nothing, itself included
}

// Whether the snapshot still shows the starting focus phase with its
// confirmation open, at `now` (seconds since 1970).
bool stillAwaitingConfirmation(const WidgetSnapshot& snapshot, std::string_view accountKey,
                               const WidgetTomatoSnapshot& original, double now) {
  // The snapshot's times are in milliseconds, the clock's in seconds.
  const double nowMs = now * 1000.0;
  if (snapshot.privacyState != "ready") return false;
  if (snapshot.accountKey != accountKey) return false;
  if (snapshot.timeZone != platform::foundation::deviceTimeZoneIdentifier()) return false;
  if (!std::isfinite(snapshot.validUntil) || !(snapshot.validUntil > nowMs)) return false;
  // The original is tested on each pass, because its phase can run out during the wait even if the
  // snapshot stays the same.
  if (!tomatoIsRunning(original) || !tomatoIsLive(original, nowMs)) return false;
  if (!snapshot.tomato) return false;
  const auto& current = *snapshot.tomato;
  if (!current.available) return false;
  if (!tomatoIsLive(current, nowMs)) return false;
  if (current.confirmationOpen.has_value() && !*current.confirmationOpen) return false;
  return current.status == original.status && current.sessionId == original.sessionId &&
         current.durationSeconds == original.durationSeconds && sameEnd(current.endsAt, original.endsAt) &&
         current.actionToken == original.actionToken;
}

// Nanoseconds from `now` to `deadline` (seconds since 1970), at most `limit`;
// 0 when the deadline has come.
std::uint64_t nanosecondsUntil(double deadline, double now, std::uint64_t limit) {
  // With deadline 1000.0, now 999.5 and a limit of 8e9 this gives 5e8. The negated test turns NaN
  // into 0, and the limit is applied before the cast because converting a double too large for the
  // integer type is undefined.
  const double left = (deadline - now) * 1e9;
  if (!(left > 0)) return 0;
  if (left >= static_cast<double>(limit)) return limit;
  return static_cast<std::uint64_t>(left);
}

}  // namespace

bool tomatoIsRunning(const WidgetTomatoSnapshot& tomato) {
  return tomato.status == "startTomatoTime";
}

bool tomatoIsLive(const WidgetTomatoSnapshot& tomato, double nowMs) {
  return tomato.status == "default" || tomato.endsAt.value_or(0) > nowMs;
}

void WidgetTomatoConfirmationWait::wait(std::string_view accountKey, const WidgetTomatoSnapshot& original,
                                        double deadline, std::uint64_t maximumWaitNanoseconds,
                                        const platform::foundation::TaskContext& context, const Loader& load) {
  auto& clock = *context.clock;
  const std::uint64_t start = clock.uptimeNanoseconds();
  for (;;) {
    if (context.cancellation.isCancelled()) return;
    const double now = clock.now();
    const std::uint64_t elapsed = clock.uptimeNanoseconds() - start;
    // Written negated so that a NaN deadline ends the wait at once.
    if (!(now < deadline)) return;
    if (elapsed >= maximumWaitNanoseconds) return;

    const auto snapshot = load ? load() : WidgetSnapshotStore::load(clock.now());
    if (!snapshot || !stillAwaitingConfirmation(*snapshot, accountKey, original, now)) return;

    // Cannot wrap around: the check above has already returned if elapsed reached the maximum.
    const std::uint64_t capLeft = maximumWaitNanoseconds - elapsed;
    const std::uint64_t timeLeft = std::min(capLeft, nanosecondsUntil(deadline, now, capLeft));
    // Less than a nanosecond before the deadline truncates to 0; going on would loop with empty
    // pauses.
    if (timeLeft == 0) return;
    try {
      // With a cap of 8 s and 7.9 s elapsed, the pause is 100 ms instead of 150.
      clock.sleep(std::min(timeLeft, kPauseNanoseconds), context.cancellation);
    } catch (const platform::foundation::CancellationError&) {
      return;
    }
  }
}

}  // namespace plenda
