#pragma once

#include <optional>
#include <string>

#include "platform/foundation/task_context.h"
#include "platform/widgetkit/timeline.h"
#include "platform/widgetkit/timeline_provider.h"
#include "widgets/grid/calendar_configuration_intent.h"
#include "widgets/grid/calendar_grid_entry.h"

namespace plenda {

// The provider of the calendar grid widget ("CalendarMonth"). Every
// snapshot and timeline request first brings the view's unified position in
// line with the configured mode, then gives entries that each carry the
// position as validated for their own date. Previews show the sample and
// touch no file.
struct UnifiedCalendarProvider {
  using Entry = CalendarGridEntry;
  using Intent = CalendarConfigurationIntent;

  static constexpr double kReloadSeconds = 3600;

  // The mode a family shows: one week for medium, else the configured mode
  // (month when none is stored).
  static CalendarGridMode resolvedMode(const CalendarConfigurationIntent& configuration,
                                       platform::widgetkit::WidgetFamily family);

  // The timeline from `start`: an entry at start and, for a ready snapshot,
  // at the coming midnight of its calendar when that comes before the end
  // of validity, and at the end of validity when that lies ahead; reloaded
  // after an hour, at that midnight or at the end, whichever comes first.
  // Entries read the view's position; nothing is written here.
  static platform::widgetkit::Timeline<CalendarGridEntry> timelineFrom(
      const SharedSnapshot& snapshot, const std::optional<std::string>& viewID,
      CalendarGridMode mode, platform::widgetkit::WidgetFamily family, bool showAddButton,
      double start);

  CalendarGridEntry placeholder(const platform::widgetkit::TimelineProviderContext& context) const;
  CalendarGridEntry snapshot(const Intent& configuration,
                             const platform::widgetkit::TimelineProviderContext& context,
                             const platform::foundation::TaskContext& task) const;
  platform::widgetkit::Timeline<CalendarGridEntry> timeline(
      const Intent& configuration, const platform::widgetkit::TimelineProviderContext& context,
      const platform::foundation::TaskContext& task) const;
};

}  // namespace plenda
