// Draws the large day list with 16 rows and the large calendar overview from
// the example snapshot to PNG at 2x, as the extension's render request does
// (the widgets' own view laid out with Pango's measurements, then drawn),
// and lays each out alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

#include "bench/view_render_loops.h"
#include "platform/foundation/bundle.h"
#include "platform/ui/render/pango_text_measurer.h"
#include "platform/ui/widget_layout.h"
#include "platform/widgetkit/widget_family.h"
#include "widgets/core/plenda_entry.h"
#include "widgets/core/snapshot_decoder.h"
#include "widgets/lists/list_widgets.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;

plenda::WidgetSnapshot exampleSnapshot() {
  std::ifstream in(PLENDA_EXAMPLE_SNAPSHOT, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto snapshot = plenda::decodeWidgetSnapshot(bytes);
  if (!snapshot) throw std::runtime_error("the example snapshot does not decode");
  return *snapshot;
}

// The example at its own moment, on a device in its zone, in a bundle with
// a URL scheme (so that rows and links are drawn as on a desktop). The day
// list of that day holds 24 to-dos, of which 16 rows fit the large size.
plenda::PlendaEntry exampleEntry() {
  setenv("TZ", "Asia/Shanghai", 1);
  platform::foundation::Bundle::setMainOverride(platform::foundation::Bundle(
      "/bench/Plenda.app/Contents/PlugIns/PlendaWidgets.appex",
      {{"PlendaWidgetAppGroup", "group.app.plenda.desktop"}, {"PlendaWidgetURLScheme", "plenda"}}));
  plenda::WidgetSnapshot snapshot = exampleSnapshot();
  const double now = snapshot.generatedAt / 1000.0;
  for (auto& day : snapshot.days) {
    if (day.date != snapshot.dateKey(now)) continue;
    const auto sample = day.dayPlendaTasks;
    for (int i = 0; day.dayPlendaTasks.size() < 24; ++i) {
      auto task = sample[static_cast<std::size_t>(i) % sample.size()];
      task.id += "-" + std::to_string(i);
      task.actionToken = "act-bench-" + std::to_string(i);
      day.dayPlendaTasks.push_back(task);
    }
    day.dayPlendaTotal = static_cast<std::int64_t>(day.dayPlendaTasks.size());
    day.dayPlendaVisibleTotal = day.dayPlendaTotal;
  }
  plenda::PlendaEntry entry;
  entry.date = now;
  entry.snapshot = std::move(snapshot);
  entry.selectedListId = "day-plenda";
  entry.showExpired = true;
  entry.showAddButton = true;
  entry.calendarViewID = "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab";
  return entry;
}

ui::EnvironmentValues largeWidget() {
  ui::EnvironmentValues environment;
  environment.widgetFamily = WidgetFamily::systemLarge;
  environment.locale = "zh_CN";
  environment.timeZone = "Asia/Shanghai";
  return environment;
}

const ui::Size kLarge{platform::widgetkit::familySize(WidgetFamily::systemLarge).width,
                      platform::widgetkit::familySize(WidgetFamily::systemLarge).height};

// The widget's own content for the example entry, as the request builds it.
ui::View content(bool calendar) {
  const auto declaration =
      calendar ? plenda::CalendarOverviewWidget().body() : plenda::DayPlendaWidget().body();
  return declaration.content(exampleEntry());
}

// Whether the day list shows the 16 rows it is measured with.
bool showsSixteenRows(const ui::View& view) {
  const ui::PangoTextMeasurer measurer;
  const auto layout = ui::layoutWidget(view, kLarge, largeWidget(), measurer);
  std::size_t rows = 0;
  const std::function<void(const ui::LayoutNode&)> count = [&](const ui::LayoutNode& node) {
    if (node.toggle) ++rows;
    for (const auto& child : node.children) count(child);
  };
  count(layout.root);
  return rows == 16;
}

void RenderPNG(benchmark::State& state, bool calendar) {
  const auto view = content(calendar);
  if (!calendar && !showsSixteenRows(view)) return state.SkipWithError("not 16 rows");
  plenda::bench::layOutAndRenderPNG(state, view, kLarge, largeWidget());
}

void LayOut(benchmark::State& state, bool calendar) {
  const auto view = content(calendar);
  if (!calendar && !showsSixteenRows(view)) return state.SkipWithError("not 16 rows");
  plenda::bench::layOutOnly(state, view, kLarge, largeWidget());
}

void DayListRenderPNG(benchmark::State& state) {
  RenderPNG(state, false);
}
void DayListLayOut(benchmark::State& state) {
  LayOut(state, false);
}
void CalendarOverviewRenderPNG(benchmark::State& state) {
  RenderPNG(state, true);
}
void CalendarOverviewLayOut(benchmark::State& state) {
  LayOut(state, true);
}

BENCHMARK(DayListRenderPNG)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(DayListLayOut)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(CalendarOverviewRenderPNG)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(CalendarOverviewLayOut)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
