/*
 * Implements a cancellation flag that threads can set, poll or wait on. Copies of a token share
 * one State, whose mutex guards the flag and whose condition variable wakes the waiters; sleep and
 * checkCancellation turn a set flag into an exception.
 */
#include "platform/foundation/cancellation.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform::foundation {

struct CancellationToken::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool cancelled = false;  // guarded by mutex
};

CancellationToken::CancellationToken() : state_(std::make_shared<State>()) {}

void CancellationToken::cancel() const {
  {
    // Set under the mutex, so a waiter cannot see the old flag, miss the notification and then
    // block.
    std::lock_guard lock(state_->mutex);
    state_->cancelled = true;
  }
  state_->changed.notify_all();
}

bool CancellationToken::isCancelled() const {
  std::lock_guard lock(state_->mutex);
  return state_->cancelled;
}

void CancellationToken::checkCancellation() const {
  if (isCancelled()) throw CancellationError();
}

bool CancellationToken::waitFor(std::uint64_t nanoseconds) const {
  // Measured on the steady clock; a duration too long to add to it waits
  // without limit rather than overflowing.
  const auto now = std::chrono::steady_clock::now();
  const auto room = std::chrono::steady_clock::time_point::max() - now;
  const auto wanted =
      std::chrono::nanoseconds(nanoseconds > static_cast<std::uint64_t>(std::chrono::nanoseconds::max().count())
                                   ? std::chrono::nanoseconds::max().count()
                                   : static_cast<std::chrono::nanoseconds::rep>(nanoseconds));
  std::unique_lock lock(state_->mutex);
  // The largest 64-bit count is first cut to the longest duration; with the clock at 5 s, that is
  // 5 s more than the room left.
  if (wanted >= room) {
    state_->changed.wait(lock, [&] { return state_->cancelled; });
    return true;
  }
  return state_->changed.wait_until(lock, now + wanted, [&] { return state_->cancelled; });
}

void sleep(std::uint64_t nanoseconds, const CancellationToken& cancellation) {
  if (cancellation.waitFor(nanoseconds)) throw CancellationError();
}

}  // namespace platform::foundation
