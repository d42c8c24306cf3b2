// Loading the largest snapshot the store accepts (100 days, close to 2 MiB)
// through WidgetSnapshotStore::load and through the decoder alone (also with a
// whole number too wide for 64 bits in it), next to a bare simdjson parse of
// the same bytes.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>

#include "tests/support/container_fixture.h"
#include "tests/support/snapshot_fixture.h"
#include "widgets/core/snapshot_decoder.h"
#include "widgets/core/widget_snapshot_store.h"

namespace {

using namespace plenda::testing;

// 100 days of to-dos and calendar entries, padded with tasks until the
// document is just under the store's 2 MiB limit.
std::string maximalSnapshot() {
  JSONValue doc = sampleSnapshot();
  auto& days = *member(doc, "days").array();
  days.clear();
  for (int d = 0; d < 100; ++d) {
    char key[16];
    std::snprintf(key, sizeof key, "2026-%02d-%02d", 1 + d / 28, 1 + d % 28);
    JSONValue day = sampleDay(key);
    member(day, "lunarLabel") = "初一";
    days.push_back(std::move(day));
  }
  // Fill the days round-robin in batches, measuring the document between batches.
  int n = 0;
  while (dumpJSON(doc).size() < plenda::WidgetSnapshotStore::kMaxFileSize - 60000) {
    for (int k = 0; k < 200; ++k, ++n) {
      JSONValue task = sampleTask("task-" + std::to_string(n), "整理第 " + std::to_string(n) + " 项待办 and a longer title");
      member(task, "actionToken") = "token-" + std::to_string(n) + "-0123456789abcdef";
      member(task, "calendarBackgroundColor") = "#aabbcc";
      auto& day = days[static_cast<std::size_t>(n % 100)];
      member(day, n % 2 ? "calendarTasks" : "dayPlendaTasks").array()->push_back(std::move(task));
    }
  }
  std::string text = dumpJSON(doc);
  text.append(plenda::WidgetSnapshotStore::kMaxFileSize - text.size(), ' ');
  return text;
}

const std::string& document() {
  static const std::string text = maximalSnapshot();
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

BENCHMARK_MAIN();
