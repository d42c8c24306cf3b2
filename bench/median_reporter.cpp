/*
 * Runs benchmarks with their repetitions interleaved and keeps their main figures for later
 * comparison. runInterleaved passes the reporter to the library, which calls ReportRuns with
 * finished runs; find then reads what was stored. So find is useful only after the run.
 */
#include "bench/median_reporter.h"

#include <algorithm>

namespace plenda::bench {

// The name "max" must stay equal to the one ReportRuns looks for, or the maxima stay empty.
benchmark::internal::Benchmark* withMaximum(benchmark::internal::Benchmark* benchmark) {
  return benchmark->ComputeStatistics("max", [](const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
  });
}

void MedianReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const auto& run : runs) {
    if (run.error_occurred) continue;
    // A benchmark without repetitions gets no aggregates, so its one run serves as both median and
    // maximum. With repetitions, the individual runs are skipped.
    const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    const bool maximum = run.run_type == Run::RT_Aggregate && run.aggregate_name == "max";
    if (!single && !median && !maximum) continue;
    auto& figures = figures_[run.run_name.function_name];
    if (single || median) {
      // The adjusted time is in the run's own unit; dividing by the units per second gives
      // seconds. For 2500 microseconds: 2500 / 1e6 * 1e3 = 2.5.
      figures.milliseconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
      for (const auto& [name, counter] : run.counters) figures.medians[name] = counter.value;
    }
    if (single || maximum) {
      for (const auto& [name, counter] : run.counters) figures.maxima[name] = counter.value;
    }
  }
}

const Figures* MedianReporter::find(const std::string& name) const {
  const auto found = figures_.find(name);
  return found == figures_.end() ? nullptr : &found->second;
}

void runInterleaved(int argc, char** argv, MedianReporter& reporter,
                    const std::vector<std::string>& defaults) {
  std::vector<std::string> flags{"--benchmark_enable_random_interleaving=true"};
  flags.insert(flags.end(), defaults.begin(), defaults.end());
  // The program's name, these flags, then the command line's own, which come
  // later and so win.
  std::vector<char*> arguments(argv, argv + (argc > 0 ? 1 : 0));
  // These pointers lead into the strings of flags, so flags must not grow or go away from here on.
  for (auto& flag : flags) arguments.push_back(flag.data());
  if (argc > 1) arguments.insert(arguments.end(), argv + 1, argv + argc);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}

}  // namespace plenda::bench
