// Lays out and draws the calendar grid at the extra large size, a month of
// 42 days with three task pills and a lunar label each, to PNG at 2x,
// through the widget's own content as the extension's render request does
// once per process (fonts already loaded).
#include <benchmark/benchmark.h>

#include "bench/view_render_loops.h"
#include "platform/widgetkit/widget_family.h"
#include "tests/grid/grid_view_fixture.h"
#include "tests/support/container_fixture.h"
#include "tests/support/scoped_environment.h"
#include "widgets/grid/calendar_month_widget.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;

// Without the add button, which would take the last day's pills.
ui::View monthGrid() {
  const auto entry = plenda::testing::gridViewEntry(
      plenda::CalendarGridMode::month, plenda::testing::gridViewSnapshot(3), std::nullopt, false);
  return plenda::CalendarMonthWidget().body().content(entry);
}

ui::EnvironmentValues extraLarge() {
  ui::EnvironmentValues environment;
  environment.widgetFamily = WidgetFamily::systemExtraLarge;
  return environment;
}

const ui::Size kExtraLarge{platform::widgetkit::familySize(WidgetFamily::systemExtraLarge).width,
                           platform::widgetkit::familySize(WidgetFamily::systemExtraLarge).height};

void GridLayOutAndRenderPNG(benchmark::State& state) {
  plenda::bench::layOutAndRenderPNG(state, monthGrid(), kExtraLarge, extraLarge());
}
BENCHMARK(GridLayOutAndRenderPNG)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void GridLayOutOnly(benchmark::State& state) {
  plenda::bench::layOutOnly(state, monthGrid(), kExtraLarge, extraLarge());
}
BENCHMARK(GridLayOutOnly)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // The snapshot's zone is the device's (the grid is ready), and the host's
  // scheme gives every pill its link.
  plenda::testing::ScopedEnvironment zone;
  zone.set("TZ", "Asia/Shanghai");
  const plenda::testing::ScopedMainBundle bundle("group.app.plenda.desktop", "plenda");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
