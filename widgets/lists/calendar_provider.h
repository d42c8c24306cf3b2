#pragma once

#include <optional>
#include <string>

#include "platform/foundation/task_context.h"
#include "platform/widgetkit/timeline.h"
#include "platform/widgetkit/timeline_provider.h"
#include "widgets/core/plenda_entry.h"
#include "widgets/lists/calendar_overview_configuration_intent.h"

namespace plenda {

// The calendar overview timeline at `now`: an entry now and, for a ready
// snapshot, at the coming midnight when it falls before validUntil (the
// reload then happens there, even when that is more than an hour away) and
// at validUntil when it lies ahead (reloading there when that comes before
// the hour). Each entry carries the view id when it is valid, and the day
// selected for that view as judged at the entry's own date.
platform::widgetkit::Timeline<PlendaEntry> calendarTimeline(
    const SharedSnapshot& snapshot, const std::optional<std::string>& viewID, double now);

// The provider of the calendar overview widget ("CalendarOverview").
struct CalendarProvider {
  using Entry = PlendaEntry;
  using Intent = CalendarOverviewConfigurationIntent;

  PlendaEntry placeholder(const platform::widgetkit::TimelineProviderContext& context) const;
  PlendaEntry snapshot(const Intent& configuration, const platform::widgetkit::TimelineProviderContext& context,
                       const platform::foundation::TaskContext& task) const;
  platform::widgetkit::Timeline<PlendaEntry> timeline(const Intent& configuration,
                                                      const platform::widgetkit::TimelineProviderContext& context,
                                                      const platform::foundation::TaskContext& task) const;
};

}  // namespace plenda
