#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/foundation/task_clock.h"

namespace plenda::testing {

// A task clock that never sleeps for real: a sleep advances both its wall
// clock and its uptime by the requested time, then runs `afterSleep` (which
// may write files or cancel the task, as happens during a real pause). A
// cancelled task's sleep throws, before or after the pause.
class FakeTaskClock final : public platform::foundation::TaskClock {
 public:
  explicit FakeTaskClock(double now);

  double now() override { return now_; }
  std::uint64_t uptimeNanoseconds() override { return uptime_; }
  void sleep(std::uint64_t nanoseconds, const platform::foundation::CancellationToken& cancellation) override;

  void advance(std::uint64_t nanoseconds);
  // Nanoseconds advanced since the clock was made.
  std::uint64_t elapsed() const { return uptime_ - kStartUptime; }
  const std::vector<std::uint64_t>& sleeps() const { return sleeps_; }

  std::function<void(FakeTaskClock&)> afterSleep;

 private:
  static constexpr std::uint64_t kStartUptime = 5'000'000'000'000;  // not zero, like a machine's uptime
  double now_;
  std::uint64_t uptime_ = kStartUptime;
  std::vector<std::uint64_t> sleeps_;
};

}  // namespace plenda::testing
