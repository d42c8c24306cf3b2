#pragma once

#include <optional>

#include "platform/ui/color.h"
#include "widgets/core/widget_snapshot.h"
#include "widgets/core/widget_visual_colors.h"
#include "widgets/grid/calendar_grid_entry.h"

namespace plenda {

// The colours of every calendar grid view, from the entry's snapshot (its
// calendar palette or accent colour), the rendering mode and the colour
// scheme. Monochrome rendering gives the plain styles. It keeps only what
// its rules read, so views copy it freely; every colour is computed on read.
class CalendarGridColors {
 public:
  CalendarGridColors(const CalendarGridEntry& entry, bool monochrome, bool dark);

  // The widget's rendering mode is anything other than full colour.
  bool monochrome() const { return shared_.monochrome; }
  // The colour scheme is dark.
  bool dark() const { return shared_.dark; }

  // The rules the grid shares with the list widgets' colours.
  platform::ui::Color accent() const { return shared_.accent(); }
  platform::ui::Color foreground() const { return shared_.foreground(); }
  platform::ui::Color secondary() const { return shared_.secondaryForeground(); }
  platform::ui::Color surface() const { return shared_.surface(); }
  platform::ui::Color gridLine() const { return shared_.grid(); }

  // The grid's own: today's cell and the rest-day and work-day badges.
  platform::ui::Color todaySurface() const;
  platform::ui::Color restBadgeFill() const;
  platform::ui::Color restBadgeText() const;
  platform::ui::Color workBadgeFill() const;
  platform::ui::Color workBadgeText() const;

 private:
  WidgetVisualColors shared_;
  std::optional<WidgetCalendarPalette> palette_;
};

}  // namespace plenda
