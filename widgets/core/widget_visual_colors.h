#pragma once

#include <optional>
#include <string>

#include "platform/ui/color.h"
#include "widgets/core/widget_snapshot.h"

namespace plenda {

// The colour set of the list and calendar overview views and of the state
// view, made for one view when it is drawn. It keeps only what its rules
// read from the snapshot (the accent colour and the calendar palette), so
// it is cheap to copy into view closures.
class WidgetVisualColors {
 public:
  WidgetVisualColors(const SharedSnapshot& snapshot, bool monochrome, bool dark);

  // The widget's rendering mode is anything other than full colour.
  bool monochrome = false;
  // The colour scheme is dark.
  bool dark = false;

  platform::ui::Color accent() const;
  platform::ui::Color foreground() const;
  platform::ui::Color secondaryForeground() const;
  platform::ui::Color surface() const;
  platform::ui::Color grid() const;

 private:
  bool hasSnapshot_ = false;
  std::string accentColor_;
  std::optional<WidgetCalendarPalette> calendarPalette_;
};

}  // namespace plenda
