/*
 * Builds the entries of the calendar overview and sets when the next timeline is due. snapshot()
 * and timeline() load the stored snapshot at the clock's time and take the view id from the
 * configuration; both end in calendarEntry(), which looks up the selected day anew for each entry.
 * Previews and placeholders come from PlendaProvider and read neither the store nor the
 * configuration.
 */
#include "widgets/lists/calendar_provider.h"

#include <algorithm>
#include <vector>

#include "widgets/core/widget_snapshot_store.h"
#include "widgets/lists/calendar_selection_store.h"
#include "widgets/lists/calendar_view_entity.h"
#include "widgets/lists/plenda_provider.h"

namespace plenda {
namespace {

using platform::widgetkit::Timeline;
using platform::widgetkit::TimelineReloadPolicy;

constexpr double kReloadSeconds = 3600;

// An entry of the calendar overview at `date`: the view id when it is valid
// and, with a snapshot, the day selected for that view as judged at `date`.
PlendaEntry calendarEntry(double date, const SharedSnapshot& snapshot,
                          const std::optional<std::string>& viewID) {
  PlendaEntry entry;
  entry.date = date;
  entry.snapshot = snapshot;
  entry.selectedListId = std::string(kDayPlendaListID);
  entry.showExpired = true;
  entry.showAddButton = true;
  // An invalid id is left out of the entry, which the view then reports as needsCalendarView when
  // the entry is otherwise ready.
  if (CalendarViewEntity::isValidID(viewID)) {
    entry.calendarViewID = viewID;
    // Judging at `date` rather than at the present lets a later entry drop the choice: a day
    // picked in January is gone from the entry dated midnight of 1 February, since its month no
    // longer matches.
    if (snapshot) entry.selectedCalendarDateKey = CalendarSelectionStore::selectedDate(*viewID, *snapshot, date);
  }
  return entry;
}

std::optional<std::string> viewIDOf(const CalendarOverviewConfigurationIntent& configuration) {
  if (!configuration.view) return std::nullopt;
  return configuration.view->id;
}

}  // namespace

Timeline<PlendaEntry> calendarTimeline(const SharedSnapshot& snapshot,
                                       const std::optional<std::string>& viewID, double now) {
  std::vector<double> dates{now};
  double refresh = now + kReloadSeconds;
  if (snapshot && snapshot->privacyState == "ready") {
    // The snapshot counts in milliseconds, the timeline in seconds.
    const double validUntil = snapshot->validUntil / 1000.0;
    const auto midnight = comingDayStarts(snapshot->calendar(), now, 1);
    // At 10:00 with validity until 10:00 tomorrow, midnight gets an entry and the reload waits 14
    // hours for it. With validity until 10:30 today, midnight is skipped.
    if (!midnight.empty() && now < midnight.front() && midnight.front() < validUntil) {
      // The day changes there, so that is when the next timeline is due,
      // however far ahead it lies.
      dates.push_back(midnight.front());
      refresh = midnight.front();
    }
    if (validUntil > now) {
      dates.push_back(validUntil);
      // Validity ending at 10:30 pulls an 11:00 reload forward to 10:30; a midnight already chosen
      // lies before validUntil and stays.
      refresh = std::min(refresh, validUntil);
    }
  }
  std::sort(dates.begin(), dates.end());

  Timeline<PlendaEntry> timeline;
  for (const double date : dates) timeline.entries.push_back(calendarEntry(date, snapshot, viewID));
  timeline.policy = TimelineReloadPolicy::after(refresh);
  return timeline;
}

PlendaEntry CalendarProvider::placeholder(const platform::widgetkit::TimelineProviderContext&) const {
  return PlendaProvider::previewEntry();
}

PlendaEntry CalendarProvider::snapshot(const Intent& configuration,
                                       const platform::widgetkit::TimelineProviderContext& context,
                                       const platform::foundation::TaskContext& task) const {
  auto& clock = *task.clock;
  if (context.isPreview) return PlendaProvider::previewEntry(clock.now());
  const auto snapshot = WidgetSnapshotStore::load(clock.now());
  const auto viewID = viewIDOf(configuration);
  return calendarEntry(clock.now(), snapshot, viewID);
}

Timeline<PlendaEntry> CalendarProvider::timeline(const Intent& configuration,
                                                 const platform::widgetkit::TimelineProviderContext&,
                                                 const platform::foundation::TaskContext& task) const {
  auto& clock = *task.clock;
  const auto snapshot = WidgetSnapshotStore::load(clock.now());
  return calendarTimeline(snapshot, viewIDOf(configuration), clock.now());
}

}  // namespace plenda
