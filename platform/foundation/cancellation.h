#pragma once

#include <cstdint>
#include <exception>
#include <memory>

namespace platform::foundation {

// What a task ends with when it notices that it was cancelled.
class CancellationError : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

// The cancellation flag of one task. Copies share the flag: whoever holds a
// copy may cancel, and every wait on any copy wakes at once. Cancelling is
// final and may happen on any thread.
class CancellationToken {
 public:
  CancellationToken();

  void cancel() const;
  bool isCancelled() const;
  // Throws CancellationError when cancelled.
  void checkCancellation() const;
  // Waits up to `nanoseconds` or until cancelled; true when cancelled.
  bool waitFor(std::uint64_t nanoseconds) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Sleeps for `nanoseconds` unless the token is or becomes cancelled, which
// ends the sleep at once with CancellationError.
void sleep(std::uint64_t nanoseconds, const CancellationToken& cancellation);

}  // namespace platform::foundation
