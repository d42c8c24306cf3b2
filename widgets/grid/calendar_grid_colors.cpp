/*
 * Picks the grid's own colours in a fixed order: the monochrome style first, then the snapshot's
 * calendar palette, then a built-in hex colour. Only today's surface has a separate dark fallback.
 */
#include "widgets/grid/calendar_grid_colors.h"

#include "widgets/core/widget_hex_color.h"

namespace plenda {

using platform::ui::Color;

CalendarGridColors::CalendarGridColors(const CalendarGridEntry& entry, bool monochrome, bool dark)
    : shared_(entry.snapshot, monochrome, dark) {
  if (entry.snapshot) palette_ = entry.snapshot->calendarPalette;
}

Color CalendarGridColors::todaySurface() const {
  if (monochrome()) return Color::primary().opacity(0.08);
  if (palette_) return widgetHexColor(palette_->todaySurface);
  return widgetHexColor(dark() ? "#042b2b" : "#ecf8f8");
}

Color CalendarGridColors::restBadgeFill() const {
  if (monochrome()) return Color::primary();
  return widgetHexColor(palette_ ? palette_->holidayBackground : "#11abac");
}

Color CalendarGridColors::restBadgeText() const {
  // The same colour as the fill, yet the character stays visible: the badge draws it with
  // destinationOut in monochrome, so only its opacity counts and it becomes a hole.
  if (monochrome()) return Color::primary();
  return widgetHexColor(palette_ ? palette_->holidayForeground : "#ffffff");
}

Color CalendarGridColors::workBadgeFill() const {
  if (monochrome()) return Color::clear();
  return widgetHexColor(palette_ ? palette_->workBackground : "#ecf8f8");
}

Color CalendarGridColors::workBadgeText() const {
  if (monochrome()) return Color::primary();
  return widgetHexColor(palette_ ? palette_->workForeground : "#11abac");
}

}  // namespace plenda
