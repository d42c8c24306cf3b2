#pragma once

#include "platform/ui/drawing.h"

namespace platform::widgetkit {

// Where the drawing module lies inside the main bundle, and the function it
// exports (platform/ui/render/drawing_module.cpp).
inline constexpr const char* kDrawingModulePath = "Contents/Frameworks/PlatformDrawing.so";
inline constexpr const char* kDrawingModuleEntry = "platform_drawing_module";

// What the render and tap requests draw with: the drawing module of the main
// bundle, opened on first use and kept for the life of the process, so that
// Cairo, Pango and what they bring load only in a process that draws. Found
// from the main bundle's own folder (the executable's path), so the bundle
// may be moved and needs no run path; judged as everything installed is
// (installedEntryRefusal) and loaded from what was judged. Throws
// std::runtime_error when the module is refused, cannot be opened or exports
// no drawing.
const ui::Drawing& widgetDrawing();

// Replaces what widgetDrawing() answers, for tests and tools that draw
// outside a bundle with the renderer linked in (nullptr goes back to the
// module). Returns the override it replaces.
const ui::Drawing* setWidgetDrawingOverride(const ui::Drawing* drawing);

}  // namespace platform::widgetkit
