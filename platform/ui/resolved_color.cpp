/*
 * Maps abstract colours and the widget's backgrounds to concrete RGBA values by colour scheme and
 * rendering mode. Plain styles become black or white at a strength from one table, while explicit
 * sRGB colours bypass that table.
 */
#include "platform/ui/resolved_color.h"

namespace platform::ui {
namespace {

using platform::widgetkit::WidgetRenderingMode;

double styleStrength(Color::Kind kind, bool dark, bool monochrome) {
  switch (kind) {
    case Color::Kind::primary:
      return monochrome ? 1.0 : 0.85;
    case Color::Kind::secondary:
      return monochrome ? 0.55 : (dark ? 0.55 : 0.5);
    case Color::Kind::tertiaryFill:
      return monochrome ? 0.12 : (dark ? 0.1 : 0.06);
    // Zero strength makes clear fully transparent in every mode; sRGB colours are resolved before
    // this table is consulted.
    case Color::Kind::clear:
    case Color::Kind::sRGB:
      return 0;
  }
  return 0;
}

}  // namespace

RGBA resolveColor(const Color& color, ColorScheme scheme, WidgetRenderingMode mode) {
  const bool monochrome = mode != WidgetRenderingMode::fullColor;
  const bool dark = scheme == ColorScheme::dark;
  if (color.kind() == Color::Kind::sRGB) {
    if (!monochrome) return {color.red(), color.green(), color.blue(), color.alpha()};
    // Opaque pure red becomes white at opacity 0.2126; at half alpha, 0.1063.
    return {1, 1, 1, color.alpha() * luminance(color.red(), color.green(), color.blue())};
  }
  // The colour's own alpha scales the style: secondary at alpha 0.5 in light full colour gives
  // black at 0.25.
  const double strength = styleStrength(color.kind(), dark, monochrome) * color.alpha();
  if (monochrome || dark) return {1, 1, 1, strength};
  return {0, 0, 0, strength};
}

RGBA widgetBackdrop(ColorScheme scheme, WidgetRenderingMode mode) {
  if (mode == WidgetRenderingMode::fullColor) return {};
  const bool dark = scheme == ColorScheme::dark;
  if (mode == WidgetRenderingMode::accented)
    return dark ? RGBA{0.16, 0.2, 0.3, 0.92} : RGBA{0.36, 0.44, 0.58, 0.92};
  return dark ? RGBA{0.18, 0.18, 0.2, 0.9} : RGBA{0.45, 0.45, 0.48, 0.9};
}

RGBA defaultWidgetBackground(ColorScheme scheme) {
  return scheme == ColorScheme::dark ? RGBA{0.16, 0.16, 0.16, 1} : RGBA{1, 1, 1, 1};
}

}  // namespace platform::ui
