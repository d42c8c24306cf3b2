/*
 * Moves wall clock and uptime by the same step instead of waiting; sleep records a request only
 * after the first cancellation check, so an already cancelled one changes nothing.
 */
#include "tests/support/fake_task_clock.h"

namespace plenda::testing {

FakeTaskClock::FakeTaskClock(double now) : now_(now) {}

void FakeTaskClock::advance(std::uint64_t nanoseconds) {
  uptime_ += nanoseconds;
  now_ += static_cast<double>(nanoseconds) / 1e9;
}

void FakeTaskClock::sleep(std::uint64_t nanoseconds, const platform::foundation::CancellationToken& cancellation) {
  cancellation.checkCancellation();
  sleeps_.push_back(nanoseconds);
  advance(nanoseconds);
  if (afterSleep) afterSleep(*this);
  cancellation.checkCancellation();
}

}  // namespace plenda::testing
