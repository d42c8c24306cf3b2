// Lays out and draws the state view at the large widget size, as the
// extension's render request does once per process (fonts already loaded).
#include <benchmark/benchmark.h>

#include "platform/ui/geometry_reader.h"
#include "platform/ui/render/pango_text_measurer.h"
#include "platform/ui/render/widget_renderer.h"
#include "platform/ui/widget_layout.h"
#include "platform/widgetkit/widget_family.h"
#include "widgets/core/privacy_view.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;

ui::View stateView() {
  plenda::PlendaEntry entry;
  entry.selectedListId = "day-plenda";
  const plenda::PrivacyView view{entry, false, plenda::ContentState::needsCalendarView, ""};
  return ui::EnvironmentReader([view](const ui::EnvironmentValues& environment) {
    const auto colors = view.colors(environment);
    return view.body()
        .padding(ui::EdgeInsets{6, 8, 6, 8})
        .foregroundStyle(colors.foreground())
        .containerBackground(colors.surface())
        .privacySensitive();
  });
}

ui::EnvironmentValues largeWidget() {
  ui::EnvironmentValues environment;
  environment.widgetFamily = WidgetFamily::systemLarge;
  return environment;
}

const ui::Size kLarge{platform::widgetkit::familySize(WidgetFamily::systemLarge).width,
                      platform::widgetkit::familySize(WidgetFamily::systemLarge).height};

void LayOutAndRenderPNG(benchmark::State& state) {
  const ui::View view = stateView();
  const ui::EnvironmentValues environment = largeWidget();
  for (auto _ : state) {
    const ui::PangoTextMeasurer measurer;
    const auto layout = ui::layoutWidget(view, kLarge, environment, measurer);
    benchmark::DoNotOptimize(ui::renderPNG(layout, ui::kPictureScale));
  }
}
BENCHMARK(LayOutAndRenderPNG)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void LayOutOnly(benchmark::State& state) {
  const ui::View view = stateView();
  const ui::EnvironmentValues environment = largeWidget();
  for (auto _ : state) {
    const ui::PangoTextMeasurer measurer;
    benchmark::DoNotOptimize(ui::layoutWidget(view, kLarge, environment, measurer));
  }
}
BENCHMARK(LayOutOnly)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
