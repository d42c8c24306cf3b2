// Lays out and draws the focus timer widget at the medium size while a focus
// phase runs, through the widget's own content as the extension's render
// request does once per process (fonts already loaded).
#include <benchmark/benchmark.h>

#include "platform/foundation/bundle.h"
#include "platform/ui/render/pango_text_measurer.h"
#include "platform/ui/render/widget_renderer.h"
#include "platform/ui/widget_layout.h"
#include "platform/widgetkit/widget_family.h"
#include "widgets/focus/tomato_focus_provider.h"
#include "widgets/focus/tomato_focus_widget.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;

constexpr double kNow = 1768449600.0;

// The sample's ready snapshot with a running focus phase and its stop button.
plenda::PlendaEntry runningFocus() {
  plenda::PlendaEntry entry = plenda::TomatoFocusProvider::sampleEntry(kNow);
  entry.preview = false;
  entry.snapshot->tomato->status = "startTomatoTime";
  entry.snapshot->tomato->endsAt = (kNow + 600) * 1000.0;
  entry.snapshot->tomato->actionToken = "tomato-7";
  return entry;
}

ui::EnvironmentValues mediumWidget() {
  ui::EnvironmentValues environment;
  environment.widgetFamily = WidgetFamily::systemMedium;
  environment.displayDate = kNow;
  return environment;
}

const ui::Size kMedium{platform::widgetkit::familySize(WidgetFamily::systemMedium).width,
                       platform::widgetkit::familySize(WidgetFamily::systemMedium).height};

// The view for each run, as the request builds it from the entry.
ui::View focusContent() {
  platform::foundation::Bundle::setMainOverride(
      platform::foundation::Bundle("/nonexistent/Plenda.app/Contents/PlugIns/PlendaWidgets.appex",
                                   {{"PlendaWidgetURLScheme", "plenda"}}));
  return plenda::TomatoFocusWidget().body().content(runningFocus());
}

void FocusLayOutAndRenderPNG(benchmark::State& state) {
  const ui::View view = focusContent();
  const ui::EnvironmentValues environment = mediumWidget();
  for (auto _ : state) {
    const ui::PangoTextMeasurer measurer;
    const auto layout =
        ui::layoutWidget(view, kMedium, environment, measurer, ui::kDefaultContentMargins);
    benchmark::DoNotOptimize(ui::renderPNG(layout, ui::kPictureScale));
  }
}
BENCHMARK(FocusLayOutAndRenderPNG)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void FocusLayOutOnly(benchmark::State& state) {
  const ui::View view = focusContent();
  const ui::EnvironmentValues environment = mediumWidget();
  for (auto _ : state) {
    const ui::PangoTextMeasurer measurer;
    benchmark::DoNotOptimize(
        ui::layoutWidget(view, kMedium, environment, measurer, ui::kDefaultContentMargins));
  }
}
BENCHMARK(FocusLayOutOnly)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
