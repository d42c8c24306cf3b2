#pragma once

#include <optional>
#include <string>

#include "platform/ui/color.h"
#include "widgets/core/widget_snapshot.h"
#include "widgets/lists/widget_list_date_formatter.h"

namespace plenda {

// The colour rules of a to-do row, made for one row when it is drawn: the
// snapshot's list palette, fixed defaults for light and dark mode, and the
// platform's plain styles when the widget is not drawn in full colour. It
// keeps only what its rules read from the snapshot (the accent colour and
// the list palette), so it is cheap to copy into view closures.
class WidgetListColors {
 public:
  // `snapshot` is null for an entry without one.
  WidgetListColors(const WidgetSnapshot* snapshot, bool monochrome, bool dark);

  // The widget's rendering mode is anything other than full colour.
  bool monochrome = false;
  // The colour scheme is dark.
  bool dark = false;

  platform::ui::Color textForeground(bool complete) const;
  platform::ui::Color dateForeground(WidgetListDateRole role) const;
  // A task's own checkbox colour (its listCheckboxColor) wins over the
  // palette in full colour.
  platform::ui::Color checkboxStroke(const std::optional<std::string>& taskColor) const;
  platform::ui::Color checkboxFill(const std::optional<std::string>& taskColor) const;
  // The check mark; it has no monochrome rule, as a monochrome checkbox
  // cuts its mark out instead of drawing it.
  platform::ui::Color checkboxForeground() const;

 private:
  bool hasSnapshot_ = false;
  std::string accentColor_;
  std::optional<WidgetListPalette> listPalette_;
};

}  // namespace plenda
