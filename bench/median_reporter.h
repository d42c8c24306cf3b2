#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace plenda::bench {

// What a benchmark's repetitions gave: the median time per iteration, the
// median of each counter, and each counter's largest value (known only for
// benchmarks that compute the maximum, withMaximum()).
struct Figures {
  double milliseconds = 0;
  std::map<std::string, double> medians;
  std::map<std::string, double> maxima;
};

// Lets a benchmark report the largest value of its repetitions beside the
// usual mean, median and deviation.
benchmark::internal::Benchmark* withMaximum(benchmark::internal::Benchmark* benchmark);

// The console's report, kept as figures by benchmark name as well, so that a
// program can compare its benchmarks once all have run (with interleaved
// repetitions every benchmark sees the machine's load alike).
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  // The figures of the benchmark registered under this name; nothing when it
  // did not run.
  const Figures* find(const std::string& name) const;

 private:
  std::map<std::string, Figures> figures_;
};

// Runs the benchmarks that the command line selects, their repetitions
// interleaved at random, reporting to `reporter`. `defaults` are flags the
// command line may override (such as "--benchmark_repetitions=10").
void runInterleaved(int argc, char** argv, MedianReporter& reporter,
                    const std::vector<std::string>& defaults = {});

}  // namespace plenda::bench
