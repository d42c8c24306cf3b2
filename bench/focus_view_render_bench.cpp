// Lays out and draws the focus timer widget at the medium size while a focus
// phase runs, through the widget's own content as the extension's render
// request does once per process (fonts already loaded).
#include <benchmark/benchmark.h>

#include "bench/view_render_loops.h"
#include "platform/foundation/bundle.h"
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
  plenda::WidgetSnapshot snapshot = *plenda::TomatoFocusProvider::sampleEntry(kNow).snapshot;
  snapshot.tomato->status = "startTomatoTime";
  snapshot.tomato->endsAt = (kNow + 600) * 1000.0;
  snapshot.tomato->actionToken = "tomato-7";
  return plenda::TomatoFocusProvider::entry(kNow, plenda::shareSnapshot(std::move(snapshot)));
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
  plenda::bench::layOutAndRenderPNG(state, focusContent(), kMedium, mediumWidget(),
                                    ui::kDefaultContentMargins);
}
BENCHMARK(FocusLayOutAndRenderPNG)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void FocusLayOutOnly(benchmark::State& state) {
  plenda::bench::layOutOnly(state, focusContent(), kMedium, mediumWidget(),
                            ui::kDefaultContentMargins);
}
BENCHMARK(FocusLayOutOnly)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
