#pragma once

#include "platform/ui/environment.h"
#include "platform/ui/geometry.h"
#include "platform/ui/layout_node.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/view.h"

namespace platform::ui {

// The largest widget side the host lays out or draws, in points.
inline constexpr double kMaxWidgetLength = 2048;

// The host's content margins for widgets that do not switch them off.
inline constexpr EdgeInsets kDefaultContentMargins{16, 16, 16, 16};

// Lays out a widget's content view at the widget's size: the content is
// offered the size less the content margins and centred in that area; the
// container background it names is laid out edge to edge behind it. Sizes
// that are NaN or negative become 0, larger ones than kMaxWidgetLength are
// capped.
WidgetLayout layoutWidget(const View& content, Size widgetSize,
                          const EnvironmentValues& environment, const TextMeasurer& measurer,
                          const EdgeInsets& contentMargins = {});

}  // namespace platform::ui
