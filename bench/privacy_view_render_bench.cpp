// Lays out and draws the state view at the large widget size, as the
// extension's render request does once per process (fonts already loaded).
#include <benchmark/benchmark.h>

#include "bench/view_render_loops.h"
#include "platform/ui/geometry_reader.h"
#include "platform/widgetkit/widget_family.h"
#include "widgets/core/privacy_view.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;

ui::View stateView() {
  plenda::PlendaEntry entry;
  entry.selectedListId = "day-plenda";
  const plenda::PrivacyView view{entry, false, plenda::ContentState::needsCalendarView, ""};
  // The colours depend on the environment, known only when the reader calls this closure. It
  // captures the view by value, because the local one is gone once this function returns.
  return ui::EnvironmentReader([view](const ui::EnvironmentValues& environment) {
    const auto colors = view.colors(environment);
    return view.body()
        .padding(ui::EdgeInsets{6, 8, 6, 8})
        .foregroundStyle(colors.foreground())
        .containerBackground(colors.surface())
        .privacySensitive();
  });
}

// Must name the same family as kLarge: size and environment reach the layout separately, and
// nothing here checks that they agree.
ui::EnvironmentValues largeWidget() {
  ui::EnvironmentValues environment;
  environment.widgetFamily = WidgetFamily::systemLarge;
  return environment;
}

const ui::Size kLarge{platform::widgetkit::familySize(WidgetFamily::systemLarge).width,
                      platform::widgetkit::familySize(WidgetFamily::systemLarge).height};

// The view is built once, as an argument, before the timed loop starts.
void LayOutAndRenderPNG(benchmark::State& state) {
  plenda::bench::layOutAndRenderPNG(state, stateView(), kLarge, largeWidget());
}
BENCHMARK(LayOutAndRenderPNG)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Same inputs as LayOutAndRenderPNG, so the gap between the two times is the cost of drawing and
// PNG encoding.
void LayOutOnly(benchmark::State& state) {
  plenda::bench::layOutOnly(state, stateView(), kLarge, largeWidget());
}
BENCHMARK(LayOutOnly)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
