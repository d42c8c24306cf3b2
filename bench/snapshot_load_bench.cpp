// Loading the largest snapshot the store accepts (100 days, close to 2 MiB)
// through WidgetSnapshotStore::load and through the decoder alone (also with a
// whole number too wide for 64 bits in it), next to a bare simdjson parse of
// the same bytes.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>

#include "bench/generated_snapshot.h"
#include "bench/median_reporter.h"
#include "tests/support/container_fixture.h"
#include "tests/support/snapshot_fixture.h"
#include "widgets/core/snapshot_decoder.h"
#include "widgets/core/widget_snapshot_store.h"

namespace {

using namespace plenda::testing;

const std::string& document() {
  static const std::string text =
      plenda::bench::generatedSnapshot(plenda::WidgetSnapshotStore::kMaxFileSize);
  return text;
}

void BM_StoreLoad(benchmark::State& state) {
  ContainerFixture container;
  container.writeSnapshot(document());
  for (auto _ : state) {
    auto snapshot = plenda::WidgetSnapshotStore::load(kNow);
    if (!snapshot) state.SkipWithError("snapshot refused");
    benchmark::DoNotOptimize(snapshot);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_StoreLoad)->Unit(benchmark::kMillisecond);

// The same document through the decoder alone, and with one whole number
// too wide for 64 bits among its unknown keys, which costs a second parse.
void decodeBench(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto snapshot = plenda::decodeWidgetSnapshot(text);
    if (!snapshot) state.SkipWithError("snapshot refused");
    benchmark::DoNotOptimize(snapshot);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Decode(benchmark::State& state) {
  decodeBench(state, document());
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

void BM_DecodeWithAWideWholeNumber(benchmark::State& state) {
  static const std::string text =
      "{\"wide\":123456789012345678901234567890," + document().substr(1);
  decodeBench(state, text);
}
BENCHMARK(BM_DecodeWithAWideWholeNumber)->Unit(benchmark::kMillisecond);

void BM_BareSimdjsonParse(benchmark::State& state) {
  const simdjson::padded_string padded(document());
  for (auto _ : state) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_BareSimdjsonParse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  plenda::bench::MedianReporter reporter;
  plenda::bench::runInterleaved(argc, argv, reporter,
                                {"--benchmark_repetitions=10", "--benchmark_min_time=0.2"});
  const auto* bare = reporter.find("BM_BareSimdjsonParse");
  if (!bare) return 0;
  std::printf("\nAgainst a bare simdjson parse of the same bytes (ratios of medians):\n");
  for (const char* name : {"BM_StoreLoad", "BM_Decode", "BM_DecodeWithAWideWholeNumber"}) {
    if (const auto* figures = reporter.find(name))
      std::printf("  %-32s %5.2fx\n", name, figures->milliseconds / bare->milliseconds);
  }
  if (const auto* load = reporter.find("BM_StoreLoad"))
    std::printf("  goal, the store's load at most 3x: %s\n",
                load->milliseconds <= 3 * bare->milliseconds ? "met" : "MISSED");
  return 0;
}
