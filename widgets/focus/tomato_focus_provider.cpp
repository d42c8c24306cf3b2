/*
 * Turns the stored snapshot into dated entries for the focus timer widget. Placeholder and preview
 * requests get a built-in sample, while the others load the store and wrap the result, which may
 * be null. All entries of a timeline share one snapshot and differ only in date, so the view finds
 * out that a phase has ended by comparing its entry's date with the snapshot's times.
 */
#include "widgets/focus/tomato_focus_provider.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/calendar.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/time_zone.h"
#include "widgets/core/widget_snapshot_store.h"

namespace plenda {

using platform::widgetkit::Timeline;
using platform::widgetkit::TimelineProviderContext;
using platform::widgetkit::TimelineReloadPolicy;

PlendaEntry TomatoFocusProvider::entry(double date, SharedSnapshot snapshot, bool preview) {
  PlendaEntry entry;
  entry.date = date;
  entry.snapshot = std::move(snapshot);
  entry.preview = preview;
  entry.selectedListId = std::string(kDayPlendaListID);
  entry.showExpired = true;
  entry.showAddButton = true;
  return entry;
}

PlendaEntry TomatoFocusProvider::sampleEntry(double now) {
  const auto zone = platform::foundation::deviceTimeZoneIdentifier();

  WidgetTomatoSnapshot tomato;
  tomato.available = true;
  tomato.status = "default";
  tomato.durationSeconds = kSampleDurationSeconds;
  tomato.sessionId = "preview";

  WidgetSnapshot snapshot;
  snapshot.schemaVersion = 1;
  // Snapshot times are in milliseconds and entry dates in seconds, hence the factor here and the
  // division in timeline().
  snapshot.generatedAt = now * 1000.0;
  snapshot.timeZone = zone;
  snapshot.privacyState = "ready";
  snapshot.accountKey = "preview";
  snapshot.today = formatDateKey(platform::foundation::Calendar::gregorian(zone), now);
  snapshot.validUntil = (now + kSampleValiditySeconds) * 1000.0;
  snapshot.weekStartDay = 1;
  snapshot.accentColor = "#11abac";
  snapshot.tomato = std::move(tomato);
  // The preview flag makes the view's action() use a link instead of the command button.
  return entry(now, shareSnapshot(std::move(snapshot)), true);
}

PlendaEntry TomatoFocusProvider::placeholder(const TimelineProviderContext&) const {
  return sampleEntry(platform::foundation::now());
}

void TomatoFocusProvider::getSnapshot(const TimelineProviderContext& context,
                                      const std::function<void(PlendaEntry)>& completion) const {
  if (context.isPreview) {
    completion(sampleEntry(platform::foundation::now()));
    return;
  }
  const double now = platform::foundation::now();
  completion(entry(now, WidgetSnapshotStore::load(platform::foundation::now())));
}

void TomatoFocusProvider::getTimeline(const TimelineProviderContext&,
                                      const std::function<void(Timeline<PlendaEntry>)>& completion) const {
  const double now = platform::foundation::now();
  completion(timeline(now, WidgetSnapshotStore::load(platform::foundation::now())));
}

Timeline<PlendaEntry> TomatoFocusProvider::timeline(double now, const SharedSnapshot& snapshot) {
  std::vector<double> dates{now};
  double next = now + kReloadSeconds;
  // Takes only ends strictly after now; the negated test also refuses NaN. An end at now + 600
  // adds an entry and pulls the reload forward to now + 600, while one at now + 7200 adds an entry
  // but leaves the reload at now + 3600.
  const auto add = [&](double date) {
    if (!(date > now)) return;
    dates.push_back(date);
    next = std::min(next, date);
  };
  if (snapshot && snapshot->privacyState == "ready") {
    // The phase's end is marked whatever the timer's status or availability.
    if (snapshot->tomato && snapshot->tomato->endsAt && std::isfinite(*snapshot->tomato->endsAt)) {
      add(*snapshot->tomato->endsAt / 1000.0);
    }
    add(snapshot->validUntil / 1000.0);
  }
  // The phase end is pushed before the validity end even when it is the later one, and a timeline
  // needs its entries in date order. The entry for now stays first, since add() takes only later
  // dates.
  std::stable_sort(dates.begin(), dates.end());

  Timeline<PlendaEntry> result;
  for (const double date : dates) result.entries.push_back(entry(date, snapshot));
  result.policy = TimelineReloadPolicy::after(next);
  return result;
}

}  // namespace plenda
