/*
 * Resolves each colour of a to-do row through a chain of early returns in which the first rule
 * that applies wins. Where a monochrome rule exists it is tested first, so hex strings and the
 * palette play no part there. In full colour a task's own colour comes next, then the snapshot's
 * palette, then a fixed value or the accent. The constructor copies the strings it needs, so the
 * snapshot may go away afterwards.
 */
#include "widgets/lists/widget_list_colors.h"

#include "widgets/core/widget_hex_color.h"

namespace plenda {

using platform::ui::Color;

WidgetListColors::WidgetListColors(const WidgetSnapshot* snapshot, bool monochrome_, bool dark_)
    : monochrome(monochrome_), dark(dark_), hasSnapshot_(snapshot != nullptr) {
  // Without a snapshot accentColor_ is never filled, so the rules that read it test hasSnapshot_
  // first.
  if (snapshot) {
    accentColor_ = snapshot->accentColor;
    listPalette_ = snapshot->listPalette;
  }
}

Color WidgetListColors::textForeground(bool complete) const {
  if (complete) {
    if (monochrome) return Color::secondary();
    if (listPalette_) return widgetHexColor(listPalette_->completedForeground);
    return widgetHexColor("#9b9b9b");
  }
  if (monochrome) return Color::primary();
  if (listPalette_) return widgetHexColor(listPalette_->foreground);
  return widgetHexColor(dark ? "#d6d6d6" : "#424242");
}

Color WidgetListColors::dateForeground(WidgetListDateRole role) const {
  if (monochrome) return Color::secondary();
  switch (role) {
    case WidgetListDateRole::dueToday:
      // The accent of the snapshot itself; the palettes play no part.
      return widgetHexColor(hasSnapshot_ ? accentColor_ : "#11abac");
    case WidgetListDateRole::overdue:
      // The palette's overdue colour is optional. A palette without one gives the fixed red,
      // #e37d80 when dark, and not its secondaryForeground.
      if (listPalette_ && listPalette_->overdueForeground)
        return widgetHexColor(*listPalette_->overdueForeground);
      return widgetHexColor(dark ? "#e37d80" : "#bc2f32");
    case WidgetListDateRole::undated:
      if (listPalette_ && listPalette_->undatedForeground)
        return widgetHexColor(*listPalette_->undatedForeground);
      return widgetHexColor(dark ? "#999999" : "#707070");
    case WidgetListDateRole::dated:
      break;
  }
  if (listPalette_) return widgetHexColor(listPalette_->secondaryForeground);
  return widgetHexColor(dark ? "#adadad" : "#616161");
}

Color WidgetListColors::checkboxStroke(const std::optional<std::string>& taskColor) const {
  if (monochrome) return Color::primary();
  if (taskColor) return widgetHexColor(*taskColor);
  if (listPalette_) return widgetHexColor(listPalette_->checkboxStroke);
  return widgetHexColor(dark ? "#adadad" : "#616161");
}

Color WidgetListColors::checkboxFill(const std::optional<std::string>& taskColor) const {
  if (monochrome) return Color::primary();
  if (taskColor) return widgetHexColor(*taskColor);
  // Must come before the last line, which reads an accent that only a snapshot supplies.
  if (!hasSnapshot_) return widgetHexColor("#11abac");
  if (listPalette_) return widgetHexColor(listPalette_->checkboxFill);
  return widgetHexColor(accentColor_);
}

Color WidgetListColors::checkboxForeground() const {
  if (listPalette_) return widgetHexColor(listPalette_->checkboxForeground);
  return widgetHexColor("#ffffff");
}

}  // namespace plenda
