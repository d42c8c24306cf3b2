#pragma once

#include "platform/ui/drawing.h"

namespace platform::ui {

// Widgets drawn with Pango and Cairo: the Pango text measurer and
// writeWidgetFile (widget_renderer.h). For processes that link the renderer;
// the extension opens it as a module (drawing_module.cpp).
const Drawing& pangoCairoDrawing();

}  // namespace platform::ui
