#pragma once

#include <string>

#include "platform/ui/drawing.h"
#include "platform/ui/environment.h"
#include "platform/ui/geometry.h"
#include "platform/ui/layout_node.h"
#include "platform/ui/view.h"

namespace platform::ui {

// Pixels per point of widget pictures.
inline constexpr double kPictureScale = 2;

// The widget drawn by Cairo and Pango: as PNG bytes at `scale` pixels per
// point (clamped to 1...4), or as an SVG document in points. The widget is
// a rounded tile; texts are drawn as plain text cut to their frames' width
// (their glyphs whole above and below them), falling back from the CJK
// face to the emoji and script faces of font_set.h for what it lacks (emoji
// in colour in full colour); privacy-sensitive content that the environment redacts is drawn
// as placeholders.
std::string renderPNG(const WidgetLayout& layout, double scale = kPictureScale);
std::string renderSVG(const WidgetLayout& layout);

// Writes what the file's extension asks for: ".png" (at kPictureScale),
// ".svg", or ".json" (the laid-out tree). The file appears complete or not
// at all (written beside it, then renamed). Throws RenderError.
void writeWidgetFile(const WidgetLayout& layout, const std::string& path);

// The whole road for the widget host: lays the view out at the widget's size
// with Pango's measurements, writes the file as writeWidgetFile does, and
// returns the layout (for hit testing). Throws RenderError.
WidgetLayout renderWidget(const View& view, Size size, const EnvironmentValues& environment,
                          const std::string& path, const EdgeInsets& contentMargins = {});

}  // namespace platform::ui
