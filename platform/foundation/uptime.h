#pragma once

#include <cstdint>

namespace platform::foundation {

// Nanoseconds on the monotonic clock: unaffected by changes of the wall
// clock, and only ever growing. Time budgets are measured with it.
std::uint64_t uptimeNanoseconds();

}  // namespace platform::foundation
