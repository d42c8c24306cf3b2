/*
 * Forwards the TaskClock interface to this namespace's clock and sleep functions, through one
 * instance shared by every caller.
 */
#include "platform/foundation/task_clock.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/uptime.h"

namespace platform::foundation {
namespace {

class SystemTaskClock final : public TaskClock {
 public:
  // Qualified, because a plain now() here would find this method and recurse.
  double now() override { return platform::foundation::now(); }
  std::uint64_t uptimeNanoseconds() override { return platform::foundation::uptimeNanoseconds(); }
  void sleep(std::uint64_t nanoseconds, const CancellationToken& cancellation) override {
    platform::foundation::sleep(nanoseconds, cancellation);
  }
};

}  // namespace

TaskClock& TaskClock::system() {
  static SystemTaskClock clock;
  return clock;
}

}  // namespace platform::foundation
