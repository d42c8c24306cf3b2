#pragma once

#include "platform/ui/environment.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

namespace benchmark {
class State;
}

namespace plenda::bench {

// The loops of a view benchmark, run as the extension's render request runs
// once per process (fonts already loaded): the widget laid out with Pango's
// measurements, then drawn to PNG at 2x, or laid out only.
void layOutAndRenderPNG(benchmark::State& state, const platform::ui::View& view,
                        platform::ui::Size size, const platform::ui::EnvironmentValues& environment,
                        const platform::ui::EdgeInsets& margins = {});
void layOutOnly(benchmark::State& state, const platform::ui::View& view, platform::ui::Size size,
                const platform::ui::EnvironmentValues& environment,
                const platform::ui::EdgeInsets& margins = {});

}  // namespace plenda::bench
