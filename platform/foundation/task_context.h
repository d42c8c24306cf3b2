#pragma once

#include "platform/foundation/cancellation.h"
#include "platform/foundation/task_clock.h"
#include "platform/foundation/workspace.h"

namespace platform::foundation {

// What one asynchronous task (an intent's perform, a provider's timeline)
// runs against: its cancellation, its clocks and pauses, and the workspace
// through which it opens applications. The defaults are the system's; tests
// replace the clock and the workspace.
struct TaskContext {
  CancellationToken cancellation;
  TaskClock* clock = &TaskClock::system();
  Workspace* workspace = &Workspace::shared();
};

}  // namespace platform::foundation
