// The drawing module: Pango and Cairo in a shared object of their own, which
// a process opens with dlopen only when it draws (drawing_module.h in the
// widget kit), so that no other request loads them. Its one export hands out
// the drawing; everything else it links stays inside it.
#include "platform/ui/render/pango_cairo_drawing.h"

extern "C" __attribute__((visibility("default"))) const platform::ui::Drawing*
platform_drawing_module() {
  return &platform::ui::pangoCairoDrawing();
}
