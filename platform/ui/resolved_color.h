#pragma once

#include "platform/ui/color.h"
#include "platform/ui/environment.h"

namespace platform::ui {

struct RGBA {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;
  friend bool operator==(const RGBA&, const RGBA&) = default;
};

// How bright a colour is (sRGB components, 0 to 1): what the monochrome
// modes keep of it.
constexpr double luminance(double red, double green, double blue) {
  return 0.2126 * red + 0.7152 * green + 0.0722 * blue;
}

// The colour actually drawn for a colour scheme and rendering mode. In full
// colour the plain styles are translucent black (light) or white (dark)
// text colours. In the monochrome modes the host keeps only brightness:
// styles become white at their strength, and any other colour white with
// its luminance as opacity.
RGBA resolveColor(const Color& color, ColorScheme scheme,
                  platform::widgetkit::WidgetRenderingMode mode);

// What the host draws behind a widget before its container background: a
// neutral tile in the monochrome modes, nothing in full colour.
RGBA widgetBackdrop(ColorScheme scheme, platform::widgetkit::WidgetRenderingMode mode);
// The background of a widget that names none.
RGBA defaultWidgetBackground(ColorScheme scheme);

}  // namespace platform::ui
