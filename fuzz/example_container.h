#pragma once

#include <filesystem>

namespace plenda::fuzzing {

// The example snapshot's generation time, 2026-01-15 12:00 in Asia/Shanghai:
// "now" for the fuzzers that read the container.
inline constexpr double kNow = 1768449600.0;

// A temporary App Group container holding examples/snapshot.json, with the
// extension's settings (main bundle), the device's zone (TZ) and the clock
// (PLATFORM_NOW) set to match it, so that stored state read against it gets
// as far as the snapshot allows. The main bundle is no extension inside an
// application, so no command starts one. Made at the first call, removed at
// exit.
const std::filesystem::path& exampleContainer();

}  // namespace plenda::fuzzing
