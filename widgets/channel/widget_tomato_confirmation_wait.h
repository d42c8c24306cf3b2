#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/foundation/task_context.h"
#include "widgets/core/widget_snapshot.h"

namespace plenda {

// A focus phase (not a rest phase) is running.
bool tomatoIsRunning(const WidgetTomatoSnapshot& tomato);

// The timer is idle ("default"), or its phase ends (an absent end counting
// as 0) after `nowMs`, milliseconds since 1970.
bool tomatoIsLive(const WidgetTomatoSnapshot& tomato, double nowMs);

// After the host has asked the user to confirm the end of a focus phase, the
// button's task stays until the host's snapshot shows what the user decided,
// so that the widget is not reloaded while the answer is still open.
struct WidgetTomatoConfirmationWait {
  // Reads the snapshot; nothing when there is none that can be used.
  using Loader = std::function<SharedSnapshot()>;

  static constexpr std::uint64_t kMaximumWaitNanoseconds = 8'000'000'000;
  static constexpr double kMaximumWaitSeconds = 8;
  static constexpr std::uint64_t kPauseNanoseconds = 150'000'000;

  // Re-reads the snapshot at once and then every 150 ms (less when the end
  // is nearer) and returns as soon as: the task is cancelled; the context's
  // clock reaches `deadline` (seconds since 1970); `maximumWaitNanoseconds`
  // have passed on its monotonic clock; there is no snapshot, or it is not
  // ready, of another account or time zone, or no longer valid; the starting
  // focus phase is over; or the snapshot's focus state is gone, unavailable,
  // over, reports the confirmation as closed (an absent flag counts as still
  // open) or differs from `original` in status, session, length, end or
  // token. Never throws. Without `load`, reads the store at the clock's now.
  static void wait(std::string_view accountKey, const WidgetTomatoSnapshot& original, double deadline,
                   std::uint64_t maximumWaitNanoseconds, const platform::foundation::TaskContext& context,
                   const Loader& load = {});
};

}  // namespace plenda
