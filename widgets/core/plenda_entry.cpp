/*
 * Works out what a widget shows from one snapshot, one moment and the user's selection. state()
 * decides whether content may appear and uses selectedList() as its last test; listTitle() builds
 * on the same lookup but has fallbacks for when it finds nothing. url() asks state() how much the
 * link may carry.
 */
#include "widgets/core/plenda_entry.h"

#include <cmath>

#include "platform/foundation/calendar.h"
#include "platform/foundation/time_zone.h"
#include "platform/foundation/url.h"
#include "widgets/core/widget_settings.h"

namespace plenda {

// There is no default label, so a compiler that warns about unhandled enumerators points out a new
// state. The final return covers values outside the enumeration.
std::string_view contentStateName(ContentState state) {
  switch (state) {
    case ContentState::ready:
      return "ready";
    case ContentState::locked:
      return "locked";
    case ContentState::signedOut:
      return "signedOut";
    case ContentState::unavailable:
      return "unavailable";
    case ContentState::expired:
      return "expired";
    case ContentState::needsSelection:
      return "needsSelection";
    case ContentState::loadingList:
      return "loadingList";
    case ContentState::needsCalendarView:
      return "needsCalendarView";
  }
  return "unavailable";
}

// The order sets the priority: privacy comes before age, so a locked snapshot that is also out of
// date reports locked. needsCalendarView is not produced here.
ContentState PlendaEntry::state() const {
  if (!snapshot) return ContentState::unavailable;
  const auto& data = *snapshot;
  if (data.privacyState == "locked") return ContentState::locked;
  if (data.privacyState == "signedOut") return ContentState::signedOut;
  if (data.privacyState != "ready") return ContentState::unavailable;
  if (data.accountKey.empty()) return ContentState::unavailable;
  // A device moved to another time zone expires the snapshot even while validUntil lies ahead.
  if (platform::foundation::deviceTimeZoneIdentifier() != data.timeZone) return ContentState::expired;
  const double nowMs = date * 1000.0;
  // Reaching the limit counts as expired: date 1000.5 gives 1000500 ms, and a validUntil of
  // 1000500 is over.
  if (data.validUntil <= nowMs) return ContentState::expired;
  // The day list comes from the snapshot's days, so it returns before the separate validity of the
  // lists is tested.
  if (selectedListId == kDayPlendaListID) return ContentState::ready;
  // The recent list can be chosen without being offered. Another id needs an option with that id
  // and the category kind, so absent options lead to needsSelection.
  if (selectedListId != kRecentListID) {
    bool offered = false;
    if (data.listOptions) {
      for (const auto& option : *data.listOptions) {
        if (option.id == selectedListId && option.kind == kCategoryKind) {
          offered = true;
          break;
        }
      }
    }
    if (!offered) return ContentState::needsSelection;
  }
  if (!data.listsValidUntil || !std::isfinite(*data.listsValidUntil)) return ContentState::expired;
  if (*data.listsValidUntil <= nowMs) return ContentState::expired;
  // Also reached when the list is there but its version without expired tasks, which this entry
  // asks for, is not.
  if (!selectedList()) return ContentState::loadingList;
  return ContentState::ready;
}

// Checks neither privacy nor validity; that is the job of state(), so ask it before showing the
// tasks.
std::optional<WidgetListSummary> PlendaEntry::selectedList() const {
  if (!snapshot) return std::nullopt;
  if (selectedListId == kDayPlendaListID) {
    const auto today = snapshot->day(date);
    if (!today) return std::nullopt;
    WidgetListSummary list;
    list.id = std::string(kDayPlendaListID);
    list.title = std::string(kDayPlendaTitle);
    list.kind = std::string(kDayPlendaListID);
    list.total = today->dayPlendaTotal;
    list.completed = today->dayPlendaCompleted;
    // Without a visible count, the day's full total stands in.
    list.visibleTotal = today->dayPlendaVisibleTotal.value_or(today->dayPlendaTotal);
    list.tasks = today->dayPlendaTasks;
    return list;
  }
  if (!snapshot->lists) return std::nullopt;
  for (const auto& list : *snapshot->lists) {
    if (list.id != selectedListId) continue;
    if (showExpired) return list;
    // Nothing is filtered here: hiding expired tasks depends on a version already prepared in the
    // snapshot. Returning the full list instead would show tasks the user chose to hide.
    if (!list.withoutExpired) return std::nullopt;
    WidgetListSummary trimmed;
    trimmed.id = list.id;
    trimmed.title = list.title;
    trimmed.kind = list.kind;
    // Counts come from the same version as the tasks, so they agree: a list of 10 with 3 expired
    // tasks left out shows a total of 7, not 10.
    trimmed.total = list.withoutExpired->total;
    trimmed.completed = list.withoutExpired->completed;
    trimmed.visibleTotal = list.withoutExpired->visibleTotal;
    trimmed.tasks = list.withoutExpired->tasks;
    return trimmed;
  }
  return std::nullopt;
}

std::optional<WidgetDay> PlendaEntry::selectedCalendarDay() const {
  if (!snapshot) return std::nullopt;
  // A chosen date wins over the entry's own. If the snapshot lacks that day the result is empty;
  // no neighbouring day is used.
  const auto key = selectedCalendarDateKey ? *selectedCalendarDateKey : snapshot->dateKey(date);
  for (const auto& day : snapshot->days) {
    if (day.date == key) return day;
  }
  return std::nullopt;
}

std::string PlendaEntry::listTitle() const {
  if (const auto list = selectedList()) return list->title;
  // Names a list that is offered but not loaded yet, so the title is right during loadingList.
  // Unlike state(), this does not test the option's kind.
  if (snapshot && snapshot->listOptions) {
    for (const auto& option : *snapshot->listOptions) {
      if (option.id == selectedListId) return option.title;
    }
  }
  if (selectedListId == kDayPlendaListID) return std::string(kDayPlendaTitle);
  if (selectedListId == kRecentListID) return std::string(kRecentTitle);
  return std::string(kCategoryFallbackTitle);
}

std::optional<std::string> PlendaEntry::url(bool calendar, const std::optional<std::string>& dateKey,
                                            const std::optional<std::string>& task, bool add) const {
  const auto scheme = WidgetSettings::scheme();
  if (scheme.empty()) return std::nullopt;
  const bool ready = state() == ContentState::ready;

  std::string dateValue;
  // A date given by the caller is used as it is, whether or not the entry is ready.
  if (dateKey) {
    dateValue = *dateKey;
  } else if (ready) {
    // Ready implies a snapshot, so it is dereferenced without a test here and below.
    dateValue = snapshot->dateKey(date);
  } else {
    // The snapshot may be absent or from another time zone here, so the day comes from the
    // device's calendar.
    const auto device = platform::foundation::Calendar::gregorian(platform::foundation::deviceTimeZoneIdentifier());
    dateValue = formatDateKey(device, date);
  }

  platform::foundation::URLComponents components;
  components.scheme = scheme;
  components.host = "widget";
  components.path = calendar ? "/calendar" : "/day-plenda";
  components.queryItems.push_back({"date", std::move(dateValue)});
  // A task or add request on an entry that is not ready is dropped without an error. Calendar
  // links leave out the list even when ready.
  if (ready) {
    components.queryItems.push_back({"account", snapshot->accountKey});
    if (!calendar) components.queryItems.push_back({"list", selectedListId});
    if (task) components.queryItems.push_back({"task", *task});
    if (add) components.queryItems.push_back({"add", "1"});
  }
  return components.string();
}

}  // namespace plenda
