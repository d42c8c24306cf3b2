#pragma once

#include <cstdint>

#include "platform/foundation/cancellation.h"

namespace platform::foundation {

// The clocks and the pause that a task's waits and time budgets use. The
// system's reads now() and the monotonic uptime and really sleeps; tests put
// in a clock whose sleeps only advance its own time.
class TaskClock {
 public:
  virtual ~TaskClock() = default;

  // The current instant in seconds since 1970 (see clock.h).
  virtual double now() = 0;
  // Monotonic nanoseconds (see uptime.h).
  virtual std::uint64_t uptimeNanoseconds() = 0;
  // Pauses the task; throws CancellationError when it is or becomes cancelled.
  virtual void sleep(std::uint64_t nanoseconds, const CancellationToken& cancellation) = 0;

  static TaskClock& system();
};

}  // namespace platform::foundation
