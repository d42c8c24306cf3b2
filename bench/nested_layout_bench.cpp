// Lays out stacks nested ten levels deep, vertical and horizontal in turn,
// with about two hundred texts (and 4, 8 and 12 levels deep), at the large
// widget size, with the test suite's fixed text measurer, so that the
// figures are the layout's own.
// Counters: the texts in the tree and the text measurements one layout asks
// for, which must grow with the size of the tree, not with its nesting.
#include <benchmark/benchmark.h>

#include "platform/ui/widget_layout.h"
#include "platform/widgetkit/widget_family.h"
#include "tests/support/fixed_text_measurer.h"
#include "tests/support/nested_stacks.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;

const ui::Size kLarge{platform::widgetkit::familySize(WidgetFamily::systemLarge).width,
                      platform::widgetkit::familySize(WidgetFamily::systemLarge).height};

void countMeasurements(benchmark::State& state, int depth) {
  plenda::testing::FixedTextMeasurer measurer;
  ui::layoutWidget(plenda::testing::nestedStacks(depth), kLarge, {}, measurer);
  state.counters["texts"] = plenda::testing::nestedStacksTextCount(depth);
  state.counters["measurements"] = measurer.calls;
}

// Depth 10 is the case to watch; the others show how the time grows with
// the nesting.
void LayOutNested(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const ui::View view = plenda::testing::nestedStacks(depth);
  const plenda::testing::FixedTextMeasurer measurer;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ui::layoutWidget(view, kLarge, {}, measurer));
  }
  countMeasurements(state, depth);
}
BENCHMARK(LayOutNested)
    ->ArgName("depth")
    ->Arg(4)
    ->Arg(8)
    ->Arg(10)
    ->Arg(12)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
