/*
 * Picks each colour in a fixed order: the system style when monochrome, then the calendar palette,
 * then a built-in or snapshot default. The constructor copies what the accessors need, so they
 * never go back to the snapshot. The dark flag matters only to the defaults of foreground,
 * secondary foreground and surface.
 */
#include "widgets/core/widget_visual_colors.h"

#include "widgets/core/widget_hex_color.h"

namespace plenda {

using platform::ui::Color;

WidgetVisualColors::WidgetVisualColors(const SharedSnapshot& snapshot, bool monochrome_, bool dark_)
    : monochrome(monochrome_), dark(dark_), hasSnapshot_(snapshot != nullptr) {
  if (snapshot) {
    accentColor_ = snapshot->accentColor;
    calendarPalette_ = snapshot->calendarPalette;
  }
}

Color WidgetVisualColors::accent() const {
  if (monochrome) return Color::primary();
  // Must come before the last return: without a snapshot accentColor_ was never filled. A snapshot
  // without a palette gets past this test and uses its own accent.
  if (!hasSnapshot_) return widgetHexColor("#11abac");
  if (calendarPalette_) return widgetHexColor(calendarPalette_->accent);
  return widgetHexColor(accentColor_);
}

Color WidgetVisualColors::foreground() const {
  if (monochrome) return Color::primary();
  if (calendarPalette_) return widgetHexColor(calendarPalette_->foreground);
  return widgetHexColor(dark ? "#ffffff" : "#242424");
}

Color WidgetVisualColors::secondaryForeground() const {
  if (monochrome) return Color::secondary();
  if (calendarPalette_) return widgetHexColor(calendarPalette_->secondaryForeground);
  return widgetHexColor(dark ? "#adadad" : "#616161");
}

Color WidgetVisualColors::surface() const {
  if (monochrome) return Color::clear();
  if (calendarPalette_) return widgetHexColor(calendarPalette_->surface);
  return widgetHexColor(dark ? "#292929" : "#ffffff");
}

Color WidgetVisualColors::grid() const {
  if (monochrome) return Color::primary().opacity(0.22);
  if (calendarPalette_) return widgetHexColor(calendarPalette_->grid);
  return widgetHexColor("#d1d1d166");
}

}  // namespace plenda
