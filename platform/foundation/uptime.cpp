/*
 * Folds the monotonic clock's two fields into one count: 2 s and 5 ns give 2000000005.
 */
#include "platform/foundation/uptime.h"

#include <time.h>

namespace platform::foundation {

std::uint64_t uptimeNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace platform::foundation
