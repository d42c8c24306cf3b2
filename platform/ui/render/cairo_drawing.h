#pragma once

// Draws a laid-out widget onto a Cairo context whose user units are points.
// Cairo's type is only named here, never included.

#include "platform/ui/layout_node.h"

typedef struct _cairo cairo_t;  // NOLINT

namespace platform::ui::cairo_drawing {

// The corner radius of the widget's tile.
inline constexpr double kWidgetCornerRadius = 20;

void drawWidget(cairo_t* cr, const WidgetLayout& layout);

}  // namespace platform::ui::cairo_drawing
