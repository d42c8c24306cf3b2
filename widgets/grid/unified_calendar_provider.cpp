/*
 * Answers the widget's requests for calendar grid entries. A request first resolves its start
 * time, family, mode and add button; a preview then gets the sample at once. Otherwise
 * loadAndAdopt loads the snapshot and brings the stored position in line with the mode, and only
 * then does entryAt read that position, once for each entry, so the order of these two steps
 * matters. The two share no result but the snapshot: the position passes between them through the
 * store. Failures on either side cost the entry its position or the adoption its effect, not the
 * request.
 */
#include "widgets/grid/unified_calendar_provider.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "widgets/channel/widget_command_transport.h"
#include "widgets/core/widget_snapshot_store.h"
#include "widgets/grid/calendar_grid_position_store.h"
#include "widgets/grid/calendar_grid_sample.h"
#include "widgets/lists/calendar_view_entity.h"
#include "widgets/lists/plenda_provider.h"

namespace plenda {
namespace {

using platform::widgetkit::Timeline;
using platform::widgetkit::TimelineProviderContext;
using platform::widgetkit::TimelineReloadPolicy;
using platform::widgetkit::WidgetFamily;
using Store = CalendarGridPositionStore;

// What a request resolves from the configuration and the context.
struct Resolved {
  // Read from the clock once per request; it dates the first entry and is also the time the
  // adoption gets for this configuration run.
  double start;
  WidgetFamily family;
  CalendarGridMode mode;
  bool showAddButton;
};

Resolved resolve(const CalendarConfigurationIntent& configuration,
                 const TimelineProviderContext& context, double start) {
  return {start, context.family,
          UnifiedCalendarProvider::resolvedMode(configuration, context.family),
          configuration.showAddButton.value_or(true)};
}

// The entry at `date`, with the view's unified position as valid at that date.
CalendarGridEntry entryAt(double date, const std::optional<WidgetSnapshot>& snapshot,
                          const std::optional<std::string>& viewID, CalendarGridMode mode,
                          WidgetFamily family, bool showAddButton) {
  CalendarGridEntry entry;
  entry.date = date;
  entry.snapshot = snapshot;
  entry.preview = false;
  entry.viewID = viewID;
  entry.mode = mode;
  entry.unified = true;
  entry.unifiedFamily = family;
  entry.showAddButton = showAddButton;
  // The location is built from the view and the snapshot's account, so without either there is
  // nothing to look up. The entry's own date serves as the time of the check, so entries of one
  // timeline can differ in whether they carry a position.
  if (snapshot && viewID && Store::isUnifiedFamily(family)) {
    try {
      const auto container = WidgetCommandTransport::containerURL();
      entry.position = Store::validatedUnifiedPosition(
          *viewID, mode, *snapshot, date,
          Store::unifiedLocation(*viewID, snapshot->accountKey, family, container));
    } catch (const std::exception&) {
      // No container: the entry has no position.
    }
  }
  return entry;
}

// Loads the snapshot and adopts the configured mode into the view's unified
// position; whatever the adoption gives or throws is dropped, since the
// entries read the position again.
std::optional<WidgetSnapshot> loadAndAdopt(const CalendarConfigurationIntent& configuration,
                                           const Resolved& resolved,
                                           const platform::foundation::TaskContext& task) {
  auto& clock = *task.clock;
  auto snapshot = WidgetSnapshotStore::load(clock.now());
  if (snapshot && configuration.view) {
    try {
      // The clock is read again for the time of the update, while resolved.start stays the time of
      // the request; the two differ once loading has taken a while.
      Store::adoptUnifiedConfiguration(configuration.view->id, resolved.mode, resolved.family,
                                       *snapshot, clock.now(), resolved.start, std::nullopt, task);
    } catch (const std::exception&) {
      // An unusable snapshot, view or family, a later configuration run, no
      // container, or a lock that another process kept past its budget or
      // the request's cancellation: the position stays as it is, and the
      // entries show it as it is.
    }
  }
  // Returned even when the adoption failed or no view is configured, so the calendar can still be
  // drawn.
  return snapshot;
}

// An id that fails the check becomes no id, which makes entryAt skip the position lookup and
// leaves the entry without a view.
std::optional<std::string> validViewID(const CalendarConfigurationIntent& configuration) {
  if (!configuration.view || !CalendarViewEntity::isValidID(configuration.view->id))
    return std::nullopt;
  return configuration.view->id;
}

}  // namespace

// The medium family wins over the stored mode: a configuration set to month still gives week
// there. The placeholder, which has no configuration, repeats the same rule by family alone.
CalendarGridMode UnifiedCalendarProvider::resolvedMode(
    const CalendarConfigurationIntent& configuration, WidgetFamily family) {
  if (family == WidgetFamily::systemMedium) return CalendarGridMode::week;
  return configuration.mode ? gridMode(*configuration.mode) : CalendarGridMode::month;
}

// From 23:30 with validity to 00:10, the entries fall at 23:30, 00:00 and 00:10 and the reload at
// 00:00. From 10:00 with validity to 18:00, midnight is left out, the entries fall at 10:00 and
// 18:00, and the hourly limit sets the reload to 11:00. Without a ready snapshot, or with one
// whose validity has passed, there is one entry at start and a reload an hour later.
Timeline<CalendarGridEntry> UnifiedCalendarProvider::timelineFrom(
    const std::optional<WidgetSnapshot>& snapshot, const std::optional<std::string>& viewID,
    CalendarGridMode mode, WidgetFamily family, bool showAddButton, double start) {
  std::vector<double> dates{start};
  double refresh = start + kReloadSeconds;
  if (snapshot && snapshot->privacyState == "ready") {
    // The snapshot counts milliseconds, the timeline seconds.
    const double validUntil = snapshot->validUntil / 1000.0;
    // The first instant of the next day, even when today's midnight was
    // skipped and today began later.
    const auto midnight = comingDayStarts(snapshot->calendar(), start, 1);
    // Strictly before the end of validity: when both fall on the same instant, only the push below
    // adds it, and no date appears twice.
    if (!midnight.empty() && start < midnight.front() && midnight.front() < validUntil) {
      dates.push_back(midnight.front());
      refresh = std::min(refresh, midnight.front());
    }
    if (validUntil > start) {
      dates.push_back(validUntil);
      refresh = std::min(refresh, validUntil);
    }
  }
  std::sort(dates.begin(), dates.end());

  Timeline<CalendarGridEntry> timeline;
  for (const double date : dates) {
    timeline.entries.push_back(entryAt(date, snapshot, viewID, mode, family, showAddButton));
  }
  timeline.policy = TimelineReloadPolicy::after(refresh);
  return timeline;
}

CalendarGridEntry UnifiedCalendarProvider::placeholder(
    const TimelineProviderContext& context) const {
  const auto mode = context.family == WidgetFamily::systemMedium ? CalendarGridMode::week
                                                                 : CalendarGridMode::month;
  return CalendarGridSample::entry(mode, true);
}

CalendarGridEntry UnifiedCalendarProvider::snapshot(
    const Intent& configuration, const TimelineProviderContext& context,
    const platform::foundation::TaskContext& task) const {
  auto& clock = *task.clock;
  const auto resolved = resolve(configuration, context, clock.now());
  // Returns before loadAndAdopt, so a preview with some configuration cannot change the position
  // of a real widget.
  if (context.isPreview)
    return CalendarGridSample::entry(resolved.mode, resolved.showAddButton, resolved.start);
  const auto snapshot = loadAndAdopt(configuration, resolved, task);
  return entryAt(resolved.start, snapshot, validViewID(configuration), resolved.mode,
                 resolved.family, resolved.showAddButton);
}

Timeline<CalendarGridEntry> UnifiedCalendarProvider::timeline(
    const Intent& configuration, const TimelineProviderContext& context,
    const platform::foundation::TaskContext& task) const {
  auto& clock = *task.clock;
  const auto resolved = resolve(configuration, context, clock.now());
  if (context.isPreview) {
    Timeline<CalendarGridEntry> timeline;
    timeline.entries.push_back(
        CalendarGridSample::entry(resolved.mode, resolved.showAddButton, resolved.start));
    // The sample does not depend on stored data, so there is nothing to reload for.
    timeline.policy = TimelineReloadPolicy::never();
    return timeline;
  }
  const auto snapshot = loadAndAdopt(configuration, resolved, task);
  return timelineFrom(snapshot, validViewID(configuration), resolved.mode, resolved.family,
                      resolved.showAddButton, resolved.start);
}

}  // namespace plenda
