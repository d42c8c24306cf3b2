// What judging costs before each start, on the built Plenda.app: the
// extension's executable with its whole bundle (what the widget service
// judges before every request), the application with its whole bundle and
// its script's interpreter (before a link or an intent opens it), and what
// the extension judges of its own bundle as it runs (its Info.plist, read
// from what was judged, and its drawing module), each beside what was done
// before they were judged. Beside them, the lookup the private-group rule
// makes for a folder or file its group may write to, once per group and
// owner in a judgement. Each should stay well under a millisecond.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "bench/median_reporter.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/installed_executable.h"
#include "platform/foundation/owned_entry.h"
#include "platform/foundation/workspace.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::foundation;

const fs::path kApplication = PLENDA_APP_DIR;
const fs::path kExtension = PLENDA_APPEX_DIR;

void BM_ExtensionStart(benchmark::State& state) {
  for (auto _ : state) {
    JudgedExecutable judged;
    if (auto refusal = installedExecutableRefusal(
            {"the bundle's file", "the extension bundle"}, kExtension,
            kExtension / "Contents/MacOS/PlendaWidgets", judged)) {
      state.SkipWithError(refusal->c_str());
      break;
    }
    benchmark::DoNotOptimize(judged);
  }
}
BENCHMARK(BM_ExtensionStart)->Unit(benchmark::kMicrosecond);

// What was judged before each start until the bundle was judged whole: the
// executable and its way alone.
void BM_ExtensionExecutableAlone(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(installedEntryRefusal(
        "the bundle's file", kExtension / "Contents/MacOS/PlendaWidgets", OwnedEntryRules::Kind::file));
  }
}
BENCHMARK(BM_ExtensionExecutableAlone)->Unit(benchmark::kMicrosecond);

void BM_ApplicationStart(benchmark::State& state) {
  for (auto _ : state) {
    JudgedExecutable judged;
    if (auto refusal = judgeApplication(kApplication, judged)) {
      state.SkipWithError(refusal->c_str());
      break;
    }
    benchmark::DoNotOptimize(judged);
  }
}
BENCHMARK(BM_ApplicationStart)->Unit(benchmark::kMicrosecond);

void BM_ExtensionInfoPlist(benchmark::State& state) {
  for (auto _ : state) {
    auto bundle = Bundle::installedAt(kExtension);
    if (bundle.problem()) {
      state.SkipWithError(bundle.problem()->c_str());
      break;
    }
    benchmark::DoNotOptimize(bundle);
  }
}
BENCHMARK(BM_ExtensionInfoPlist)->Unit(benchmark::kMicrosecond);

// The Info.plist as it was read before it was judged: by its path alone.
void BM_ExtensionInfoPlistUnjudged(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Bundle::atPath(kExtension));
}
BENCHMARK(BM_ExtensionInfoPlistUnjudged)->Unit(benchmark::kMicrosecond);

void BM_DrawingModule(benchmark::State& state) {
  for (auto _ : state) {
    FileDescriptor held;
    if (auto refusal = installedEntryRefusal("the file",
                                             kExtension / "Contents/Frameworks/PlatformDrawing.so",
                                             OwnedEntryRules::Kind::file, &held)) {
      state.SkipWithError(refusal->c_str());
      break;
    }
    benchmark::DoNotOptimize(held);
  }
}
BENCHMARK(BM_DrawingModule)->Unit(benchmark::kMicrosecond);

void BM_PrivateGroupLookup(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(isPrivateGroup(::getegid(), ::geteuid()));
}
BENCHMARK(BM_PrivateGroupLookup)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  plenda::bench::MedianReporter reporter;
  plenda::bench::runInterleaved(argc, argv, reporter,
                                {"--benchmark_repetitions=10", "--benchmark_min_time=0.2"});
  return 0;
}
