// What a request costs as the widget service pays it: the whole extension
// process (start, read, decode, answer, exit), timed from outside and with its
// peak resident memory, for generated snapshots of 64 KiB to 2 MiB (and a
// 2 MiB one valid for seven days, which makes the day list emit nine
// entries). Every request runs interleaved at random with a trivial process
// (`int main(){}`) and with a process that only reads and parses the same
// file with simdjson. The table at the end gives each request's medians as
// ratios to those two, and the goals as met or missed: a timeline on 2 MiB
// at most 2x the bare process and 16 MiB at its peak, kinds at most 2x the
// trivial process.
//
//   request_cost_bench [--extension=PATH] [benchmark flags]
//
// --extension runs another build of the extension (a copy of an earlier
// bundle, say) against the same snapshots; the default is this build's.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/generated_snapshot.h"
#include "bench/median_reporter.h"
#include "tests/support/process.h"
#include "tests/support/snapshot_fixture.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using plenda::bench::Figures;
using plenda::testing::runProcess;

constexpr const char* kDayListView = "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab";
constexpr const char* kGridView = "9b2d6c1a-3e4f-4a5b-8c7d-0e1f2a3b4c5d";

struct SnapshotSize {
  std::string label;
  std::size_t bytes;
  double validDays;
};

const std::vector<SnapshotSize> kSizes = {
    {"64 KiB", 64 * 1024, 1},
    {"256 KiB", 256 * 1024, 1},
    {"1 MiB", 1024 * 1024, 1},
    {"2 MiB", 2 * 1024 * 1024, 1},
    {"2 MiB, 7 days", 2 * 1024 * 1024, 7},
};

struct Request {
  std::string label;
  std::vector<std::string> arguments;
};

std::vector<Request> timelineRequests() {
  const std::string overview = std::string("{\"view\":\"") + kDayListView + "\"}";
  const std::string grid = std::string("{\"view\":\"") + kGridView + "\",\"mode\":\"month\"}";
  return {
      {"timeline DayPlenda small", {"timeline", "--kind", "DayPlenda", "--family", "small"}},
      {"timeline CalendarOverview large",
       {"timeline", "--kind", "CalendarOverview", "--family", "large", "--configuration",
        overview}},
      {"timeline CalendarMonth large",
       {"timeline", "--kind", "CalendarMonth", "--family", "large", "--configuration", grid}},
      {"timeline TomatoFocus small", {"timeline", "--kind", "TomatoFocus", "--family", "small"}},
  };
}

// One process run per iteration, started and measured by the small
// measured_run program, its answer thrown away; a failing run ends the
// benchmark with its error.
void runCommand(benchmark::State& state, const fs::path& program,
                const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment) {
  std::vector<std::string> command{program.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  for (auto _ : state) {
    const auto result = runProcess(BENCH_MEASURED_RUN, command, environment);
    double wall = 0;
    double cpu = 0;
    long peakKilobytes = 0;
    int status = -1;
    if (result.exitCode != 0 ||
        std::sscanf(result.out.c_str(), "%lf %lf %ld %d", &wall, &cpu, &peakKilobytes, &status) !=
            4 ||
        status != 0) {
      state.SkipWithError(("exit status " + std::to_string(status) + ": " + result.err).c_str());
      return;
    }
    state.SetIterationTime(wall);
    state.counters["cpu_ms"] = cpu * 1e3;
    state.counters["peak_MiB"] = static_cast<double>(peakKilobytes) / 1024.0;
  }
}

void registerCommand(const std::string& name, const fs::path& program,
                     std::vector<std::string> arguments,
                     std::map<std::string, std::string> environment) {
  plenda::bench::withMaximum(
      benchmark::RegisterBenchmark(
          name.c_str(),
          [=](benchmark::State& state) { runCommand(state, program, arguments, environment); })
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond));
}

std::string key(const std::string& size, const std::string& request) {
  return size + ": " + request;
}

// One line of the table: medians, ratios to the trivial and the bare process
// (wall time, then CPU time), peak memory (median and largest run).
void printRow(const std::string& label, const Figures& figures, const Figures& trivial,
              const Figures* bare) {
  const double cpu = figures.medians.at("cpu_ms");
  std::printf("%-44s %7.1f %7.1f %6.1fx %6.1fx", label.c_str(), figures.milliseconds, cpu,
              figures.milliseconds / trivial.milliseconds, cpu / trivial.medians.at("cpu_ms"));
  if (bare) {
    std::printf(" %6.2fx %6.2fx", figures.milliseconds / bare->milliseconds,
                cpu / bare->medians.at("cpu_ms"));
  } else {
    std::printf(" %7s %7s", "", "");
  }
  std::printf(" %6.1f %6.1f\n", figures.medians.at("peak_MiB"), figures.maxima.at("peak_MiB"));
}

// A goal as met or missed, with the figure against its bound.
void printGoal(const std::string& what, double figure, double bound, const char* unit) {
  std::printf("  %-62s %6.2f%s (goal %.0f%s): %s\n", what.c_str(), figure, unit, bound, unit,
              figure <= bound ? "met" : "MISSED");
}

// A time goal, in wall and in CPU time.
void printTimeGoal(const std::string& what, const Figures& figures, const Figures& baseline,
                   double bound) {
  printGoal(what + ", wall", figures.milliseconds / baseline.milliseconds, bound, "x");
  printGoal(what + ", cpu", figures.medians.at("cpu_ms") / baseline.medians.at("cpu_ms"), bound,
            "x");
}

void printTable(const plenda::bench::MedianReporter& reporter) {
  const auto* trivial = reporter.find("trivial process");
  if (!trivial) return;
  std::printf("\n%-44s %7s %7s %7s %7s %7s %7s %6s %6s\n", "", "wall", "cpu", "trivial", "", "bare",
              "", "peak", "");
  std::printf("%-44s %7s %7s %7s %7s %7s %7s %6s %6s\n", "request", "ms", "ms", "wall", "cpu",
              "wall", "cpu", "MiB", "max");
  printRow("trivial process", *trivial, *trivial, nullptr);
  if (const auto* kinds = reporter.find("kinds")) printRow("kinds", *kinds, *trivial, nullptr);
  for (const auto& size : kSizes) {
    const auto* bare = reporter.find(key(size.label, "read and parse"));
    if (bare) printRow(key(size.label, "read and parse"), *bare, *trivial, nullptr);
    for (const auto& request : timelineRequests()) {
      if (const auto* figures = reporter.find(key(size.label, request.label)))
        printRow(key(size.label, request.label), *figures, *trivial, bare);
    }
  }

  std::printf("\nGoals (ratios of medians):\n");
  if (const auto* kinds = reporter.find("kinds"))
    printTimeGoal("kinds vs the trivial process", *kinds, *trivial, 2);
  for (const auto& size : kSizes) {
    if (size.bytes < 2 * 1024 * 1024) continue;
    const auto* bare = reporter.find(key(size.label, "read and parse"));
    for (const auto& request : timelineRequests()) {
      const auto* figures = reporter.find(key(size.label, request.label));
      if (!figures || !bare) continue;
      printTimeGoal(key(size.label, request.label) + " vs read and parse", *figures, *bare, 2);
      printGoal(key(size.label, request.label) + " peak memory", figures->maxima.at("peak_MiB"), 16,
                " MiB");
    }
  }
}

// A container root per snapshot, as the widget service provisions it.
fs::path provision(const plenda::testing::TemporaryDirectory& work, const SnapshotSize& size) {
  const auto root =
      work / ("groups-" + std::to_string(size.bytes) + "-" + std::to_string(size.validDays));
  const auto container = root / PLENDA_SAMPLE_APP_GROUP;
  fs::create_directories(container);
  fs::permissions(container, fs::perms::owner_all, fs::perm_options::replace);
  plenda::testing::writeFile(container / "snapshot.json",
                             plenda::bench::generatedSnapshot(size.bytes, size.validDays));
  return root;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path extension = PLENDA_APPEX_DIR "/Contents/MacOS/PlendaWidgets";
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.starts_with("--extension=")) {
      extension = argument.substr(std::string("--extension=").size());
    } else {
      arguments.push_back(argv[i]);
    }
  }

  const plenda::testing::TemporaryDirectory work;
  char now[32];
  std::snprintf(now, sizeof now, "%.0f", plenda::testing::kNow);
  const std::map<std::string, std::string> common{
      {"TZ", "Asia/Shanghai"},
      {"PLATFORM_NOW", now},
      {"PLATFORM_WIDGET_CENTER_SOCKET", (work / "no-widget-service.sock").string()},
  };

  registerCommand("trivial process", BENCH_TRIVIAL_PROCESS, {}, {});
  registerCommand("kinds", extension, {"kinds"}, common);
  for (const auto& size : kSizes) {
    const auto root = provision(work, size);
    auto environment = common;
    environment["PLATFORM_APP_GROUPS_DIR"] = root.string();
    registerCommand(key(size.label, "read and parse"), BENCH_READ_AND_PARSE_PROCESS,
                    {(root / PLENDA_SAMPLE_APP_GROUP / "snapshot.json").string()}, {});
    for (const auto& request : timelineRequests()) {
      registerCommand(key(size.label, request.label), extension, request.arguments, environment);
    }
  }

  plenda::bench::MedianReporter reporter;
  plenda::bench::runInterleaved(
      static_cast<int>(arguments.size()), arguments.data(), reporter,
      {"--benchmark_repetitions=15", "--benchmark_report_aggregates_only=true"});
  printTable(reporter);
  std::printf("\nextension: %s\n", extension.c_str());
  return 0;
}
