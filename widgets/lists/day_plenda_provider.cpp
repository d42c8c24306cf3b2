/*
 * Builds the timeline of the day list widget and, for a host category, asks the host to prepare
 * its summary. timeline() loads the snapshot, resolves the configured list to an id, sends the
 * hint when wantsHint() agrees and polls in waitForList() while the summary is missing or stale.
 * The id is then resolved again against the snapshot finally chosen, and widgetTimeline() turns
 * both into dated entries. Snapshot times are in milliseconds and clock times in seconds, hence
 * the factors of 1000.
 */
#include "widgets/lists/day_plenda_provider.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/foundation/time_zone.h"
#include "widgets/channel/widget_command_transport.h"
#include "widgets/core/widget_snapshot_store.h"
#include "widgets/lists/list_ids.h"
#include "widgets/lists/plenda_provider.h"

namespace plenda {
namespace {

using platform::widgetkit::Timeline;
using platform::widgetkit::TimelineReloadPolicy;

constexpr double kReloadSeconds = 3600;
// An end of validity this far away or farther gets no entry of its own.
constexpr double kEndOfValidityWindowSeconds = 691200;  // eight days
constexpr int kMidnightEntries = 7;

bool offersCategory(const WidgetSnapshot& snapshot, const std::string& id) {
  if (!snapshot.listOptions) return false;
  return std::any_of(snapshot.listOptions->begin(), snapshot.listOptions->end(),
                     [&](const WidgetListOption& option) { return option.id == id && option.kind == kCategoryKind; });
}

// Whether the snapshot holds a summary of the list that is still fresh at
// `nowMs`. With expired to-dos hidden on purpose, the summary must carry its
// variant without them.
bool holdsFreshList(const WidgetSnapshot& snapshot, const std::string& id, std::optional<bool> showExpired,
                    double nowMs) {
  if (!snapshot.lists) return false;
  // An unset switch counts as showing expired to-dos, the same default that the entries use, so
  // only an explicit false asks for the variant.
  const bool needsVariant = showExpired.has_value() && !*showExpired;
  const bool found = std::any_of(snapshot.lists->begin(), snapshot.lists->end(), [&](const WidgetListSummary& list) {
    return list.id == id && (!needsVariant || list.withoutExpired.has_value());
  });
  // One expiry covers all the lists; without it no summary counts as fresh, however complete.
  return found && snapshot.listsValidUntil && nowMs < *snapshot.listsValidUntil;
}

// Whether a timeline should hint the host about the list: a host category
// that the ready snapshot of the device's zone offers.
bool wantsHint(const std::string& id, const SharedSnapshot& snapshot, double now) {
  // The null test has to stand before the dereferences that follow it.
  return id.starts_with(kCategoryIDPrefix) && snapshot && snapshot->privacyState == "ready" &&
         !snapshot->accountKey.empty() && snapshot->timeZone == platform::foundation::deviceTimeZoneIdentifier() &&
         snapshot->validUntil > now * 1000.0 && offersCategory(*snapshot, id);
}

// Re-reads the snapshot while the host prepares the list, and returns the
// snapshot to build from (nothing when it can no longer be used).
SharedSnapshot waitForList(const DayPlendaConfigurationIntent& configuration, const std::string& id,
                           const SharedSnapshot& first,
                           const platform::foundation::TaskContext& task) {
  auto& clock = *task.clock;
  // The newest snapshot that still passed the checks; it is the result when the attempts run out
  // or the task is cancelled.
  SharedSnapshot last = first;
  for (int attempt = 1; attempt <= DayPlendaProvider::kHintAttempts; ++attempt) {
    try {
      // Sleeps before each load, since the caller has just found the first snapshot lacking.
      clock.sleep(DayPlendaProvider::kHintPollNanoseconds, task.cancellation);
    } catch (const platform::foundation::CancellationError&) {
      return last;
    }
    auto fresh = WidgetSnapshotStore::load(clock.now());
    // A snapshot that has vanished is not replaced by the older one, so the widget does not go on
    // showing withdrawn data.
    if (!fresh) return nullptr;
    // Returned as it is, so that the entry carries the new privacy state.
    if (fresh->privacyState != "ready") return fresh;
    // A change of account or zone, or an expiry during the wait, makes both this snapshot and the
    // earlier ones unfit.
    if (fresh->accountKey != first->accountKey ||
        fresh->timeZone != platform::foundation::deviceTimeZoneIdentifier() ||
        !(fresh->validUntil > clock.now() * 1000.0)) {
      return nullptr;
    }
    // The fallback category depends on the snapshot, so the configuration may now mean another
    // list; waiting for the old id would be pointless.
    if (effectiveListID(configuration, fresh) != id) return fresh;
    // A category no longer offered will not be prepared, so waiting ends here too.
    if (!offersCategory(*fresh, id)) return fresh;
    if (holdsFreshList(*fresh, id, configuration.showExpired, clock.now() * 1000.0)) return fresh;
    last = std::move(fresh);
  }
  return last;
}

PlendaEntry listEntry(double date, const SharedSnapshot& snapshot,
                      const std::string& selectedListId, bool showExpired, bool showAddButton) {
  PlendaEntry entry;
  entry.date = date;
  entry.snapshot = snapshot;
  entry.selectedListId = selectedListId;
  entry.showExpired = showExpired;
  entry.showAddButton = showAddButton;
  return entry;
}

}  // namespace

std::string effectiveListID(const DayPlendaConfigurationIntent& configuration,
                            const SharedSnapshot& snapshot) {
  // Maps the configured list to the id whose to-dos are shown. The snapshot matters because the
  // unclassified category and a folder's children are looked up in it, so the id must be resolved
  // again whenever the snapshot changes.
  const std::string id = configuration.list ? configuration.list->id : std::string(kDayPlendaListID);
  if (id == kCategoryListID) {
    if (configuration.selectedCategory) return configuration.selectedCategory->id;
    // With neither a chosen nor an unclassified category, the chooser's own id is returned.
    if (const auto fallback = WidgetCategoryQuery::unclassified(snapshot)) return fallback->id;
    return id;
  }
  if (id.starts_with(kFolderIDPrefix)) {
    if (configuration.category) {
      // A category left over from another folder is not among these children, and the folder
      // itself is then shown.
      for (const auto& child : WidgetListQuery::childOptions(snapshot, id)) {
        if (child.id == configuration.category->id) return child.id;
      }
    }
    return id;
  }
  return id;
}

Timeline<PlendaEntry> widgetTimeline(const SharedSnapshot& snapshot,
                                     const std::string& selectedListId, bool showExpired,
                                     bool showAddButton, double now) {
  // The entry for now is unconditional; a missing or unready snapshot yields just this one.
  std::vector<double> dates{now};
  if (snapshot && snapshot->privacyState == "ready") {
    if (selectedListId == kDayPlendaListID) {
      // Only the day's list changes its content at midnight. With validity ending at noon in two
      // days, two of the seven midnights qualify.
      for (const double midnight : comingDayStarts(snapshot->calendar(), now, kMidnightEntries)) {
        if (snapshot->validUntil > midnight * 1000.0) dates.push_back(midnight);
      }
    }
    double end = snapshot->validUntil;
    // Other lists also end when their summaries do: a snapshot valid for 5 hours with lists valid
    // for 2 gets its last entry after 2. A NaN expiry is passed over.
    if (selectedListId != kDayPlendaListID && snapshot->listsValidUntil && !std::isnan(*snapshot->listsValidUntil)) {
      end = std::min(end, *snapshot->listsValidUntil);
    }
    const double endDate = end / 1000.0;
    // Both bounds are strict: an end that has passed, or one exactly eight days away, adds no
    // entry.
    if (endDate > now && endDate < now + kEndOfValidityWindowSeconds) dates.push_back(endDate);
  }
  std::sort(dates.begin(), dates.end());

  Timeline<PlendaEntry> timeline;
  for (const double date : dates) {
    timeline.entries.push_back(listEntry(date, snapshot, selectedListId, showExpired, showAddButton));
  }
  // The reload comes an hour from now even when the entries reach days ahead; they cover the time
  // in case it is late.
  timeline.policy = TimelineReloadPolicy::after(now + kReloadSeconds);
  return timeline;
}

PlendaEntry DayPlendaProvider::placeholder(const platform::widgetkit::TimelineProviderContext&) const {
  return PlendaProvider::previewEntry();
}

PlendaEntry DayPlendaProvider::snapshot(const Intent& configuration,
                                        const platform::widgetkit::TimelineProviderContext& context,
                                        const platform::foundation::TaskContext& task) const {
  auto& clock = *task.clock;
  // A preview shows sample content and never touches the store.
  if (context.isPreview) return PlendaProvider::previewEntry(clock.now());
  const auto snapshot = WidgetSnapshotStore::load(clock.now());
  const double date = clock.now();
  return listEntry(date, snapshot, effectiveListID(configuration, snapshot), configuration.showExpired.value_or(true),
                   configuration.showAddButton.value_or(true));
}

Timeline<PlendaEntry> DayPlendaProvider::timeline(const Intent& configuration,
                                                  const platform::widgetkit::TimelineProviderContext&,
                                                  const platform::foundation::TaskContext& task) const {
  auto& clock = *task.clock;
  const auto first = WidgetSnapshotStore::load(clock.now());
  const auto id = effectiveListID(configuration, first);

  SharedSnapshot chosen = first;
  // From here on `first` is known to be non-null, which the dereferences below rely on.
  if (wantsHint(id, first, clock.now())) {
    try {
      WidgetCommandTransport::requestList(id, first->accountKey, clock);
    } catch (const std::exception&) {
      // The hint is a courtesy to the host; the timeline does without it.
    }
    // The hint goes out even for a fresh list, but only a missing or stale one is worth delaying
    // the timeline for.
    if (!holdsFreshList(*first, id, configuration.showExpired, clock.now() * 1000.0)) {
      chosen = waitForList(configuration, id, first, task);
    }
  }

  // The wait may have returned a different snapshot, or none, so the id found earlier cannot be
  // reused.
  const auto shownID = effectiveListID(configuration, chosen);
  return widgetTimeline(chosen, shownID, configuration.showExpired.value_or(true),
                        configuration.showAddButton.value_or(true), clock.now());
}

}  // namespace plenda
