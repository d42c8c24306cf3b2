/*
 * Runs the timed loops of the view benchmarks: each iteration lays the view out with a new Pango
 * measurer, and one of the two loops then turns that layout into a PNG.
 */
#include "bench/view_render_loops.h"

#include <benchmark/benchmark.h>

#include "platform/ui/render/pango_text_measurer.h"
#include "platform/ui/render/widget_renderer.h"
#include "platform/ui/widget_layout.h"

namespace plenda::bench {

void layOutAndRenderPNG(benchmark::State& state, const platform::ui::View& view,
                        platform::ui::Size size, const platform::ui::EnvironmentValues& environment,
                        const platform::ui::EdgeInsets& margins) {
  for (auto _ : state) {
    // Built inside the loop, so its construction is timed and no iteration reuses an earlier
    // measurer object.
    const platform::ui::PangoTextMeasurer measurer;
    const auto layout = platform::ui::layoutWidget(view, size, environment, measurer, margins);
    benchmark::DoNotOptimize(platform::ui::renderPNG(layout, platform::ui::kPictureScale));
  }
}

void layOutOnly(benchmark::State& state, const platform::ui::View& view, platform::ui::Size size,
                const platform::ui::EnvironmentValues& environment,
                const platform::ui::EdgeInsets& margins) {
  for (auto _ : state) {
    const platform::ui::PangoTextMeasurer measurer;
    // With no drawing to consume the layout, this keeps the compiler from dropping it as unused.
    benchmark::DoNotOptimize(
        platform::ui::layoutWidget(view, size, environment, measurer, margins));
  }
}

}  // namespace plenda::bench
