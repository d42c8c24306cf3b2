// Lays out and draws the calendar grid at the extra large size, a month of
// 42 days with three task pills and a lunar label each, to PNG at 2x, as the
// extension's render request does once per process (fonts already loaded).
#include <benchmark/benchmark.h>

#include "platform/ui/render/pango_text_measurer.h"
#include "platform/ui/render/widget_renderer.h"
#include "platform/ui/widget_layout.h"
#include "platform/widgetkit/widget_family.h"
#include "tests/grid/grid_view_fixture.h"
#include "tests/support/scoped_environment.h"
#include "widgets/grid/calendar_grid_widget_view.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;

// Without the add button, which would take the last day's pills.
ui::View monthGrid() {
  const auto entry = plenda::testing::gridViewEntry(
      plenda::CalendarGridMode::month, plenda::testing::gridViewSnapshot(3), std::nullopt, false);
  return plenda::CalendarGridWidgetView{entry}.body();
}

ui::EnvironmentValues extraLarge() {
  ui::EnvironmentValues environment;
  environment.widgetFamily = WidgetFamily::systemExtraLarge;
  return environment;
}

const ui::Size kExtraLarge{platform::widgetkit::familySize(WidgetFamily::systemExtraLarge).width,
                           platform::widgetkit::familySize(WidgetFamily::systemExtraLarge).height};

void LayOutAndRenderPNG(benchmark::State& state) {
  const ui::View view = monthGrid();
  const ui::EnvironmentValues environment = extraLarge();
  for (auto _ : state) {
    const ui::PangoTextMeasurer measurer;
    const auto layout = ui::layoutWidget(view, kExtraLarge, environment, measurer);
    benchmark::DoNotOptimize(ui::renderPNG(layout, ui::kPictureScale));
  }
}
BENCHMARK(LayOutAndRenderPNG)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void LayOutOnly(benchmark::State& state) {
  const ui::View view = monthGrid();
  const ui::EnvironmentValues environment = extraLarge();
  for (auto _ : state) {
    const ui::PangoTextMeasurer measurer;
    benchmark::DoNotOptimize(ui::layoutWidget(view, kExtraLarge, environment, measurer));
  }
}
BENCHMARK(LayOutOnly)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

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
