#pragma once

#include <cstddef>
#include <string>

namespace plenda::bench {

// A ready snapshot of exactly `bytes` bytes (at least about 24 KiB) for the
// tests' "now" (2026-01-15 12:00 in Asia/Shanghai): 100 days from
// 2026-01-01 holding to-dos and calendar entries round-robin, the sample's
// list options and list summaries, and spaces after the document up to the
// size. Valid for `validDays` days from now; its list summaries for an hour.
std::string generatedSnapshot(std::size_t bytes, double validDays = 1);

}  // namespace plenda::bench
