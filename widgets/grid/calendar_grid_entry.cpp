/*
 * Turns the entry's date, snapshot and position into what the widget shows and what its buttons
 * send. state() borrows the day list's checks through listEntry() and adds one for the view id;
 * intent() gives nothing unless that state is ready, and timelineEntryJSON() writes out both state
 * and title. The anchor comes from the position when there is one, else from the mode's default
 * for the date.
 */
#include "widgets/grid/calendar_grid_entry.h"

#include "platform/foundation/calendar.h"
#include "platform/widgetkit/widget_provider.h"
#include "widgets/grid/calendar_grid_position_store.h"
#include "widgets/grid/grid_calendar.h"
#include "widgets/lists/calendar_view_entity.h"

namespace plenda {
namespace {

using platform::foundation::CalendarUnit;

constexpr const char* kMonthFallbackTitle = "日程月视图";
constexpr const char* kWeekFallbackTitle = "日程周视图";

// A fortnight shares the week's title.
const char* fallbackTitle(CalendarGridMode mode) {
  return mode == CalendarGridMode::month ? kMonthFallbackTitle : kWeekFallbackTitle;
}

}  // namespace

PlendaEntry CalendarGridEntry::listEntry() const {
  PlendaEntry entry;
  entry.date = date;
  entry.snapshot = snapshot;
  entry.preview = preview;
  entry.selectedListId = std::string(kDayPlendaListID);
  entry.showExpired = true;
  // Set to true whatever this entry's own showAddButton holds.
  entry.showAddButton = true;
  entry.calendarViewID = viewID;
  return entry;
}

ContentState CalendarGridEntry::state() const {
  // With the day list's id the list checks never apply: ready, locked,
  // signedOut, unavailable or expired.
  const auto state = listEntry().state();
  // A preview leaves before the view id check, so a ready sample without a view stays ready.
  if (state != ContentState::ready || preview) return state;
  return CalendarViewEntity::isValidID(viewID) ? ContentState::ready
                                               : ContentState::needsCalendarView;
}

std::string CalendarGridEntry::title() const {
  if (!snapshot) return fallbackTitle(mode);
  const GridCalendar grid(*snapshot);
  const auto anchor = position ? position->anchor : grid.defaultAnchor(mode, date);
  const auto start = grid.date(anchor);
  // An anchor that gives no date leaves the mode's fixed title.
  if (!start) return fallbackTitle(mode);
  const auto calendar = snapshot->calendar();
  const auto first = calendar.components(*start).value_or(platform::foundation::DateComponents{});
  if (mode == CalendarGridMode::month) {
    return std::to_string(first.year) + "年" + std::to_string(first.month) + "月";
  }
  // The first day counts as one of the 7 or 14, hence 6 and 13: from December 28 a week ends on
  // January 3 and a fortnight on January 10.
  const auto end =
      calendar.dateByAdding(CalendarUnit::day, mode == CalendarGridMode::week ? 6 : 13, *start);
  if (!end) return kWeekFallbackTitle;
  const auto last = calendar.components(*end).value_or(platform::foundation::DateComponents{});
  return std::to_string(first.month) + "月" + std::to_string(first.day) + "日–" +
         std::to_string(last.month) + "月" + std::to_string(last.day) + "日";
}

std::optional<SetCalendarGridPositionIntent> CalendarGridEntry::intent(
    std::string_view operation, std::string_view value) const {
  if (preview) return std::nullopt;
  if (state() != ContentState::ready) return std::nullopt;
  if (!viewID) return std::nullopt;
  // Only a per-mode month grid gets past this without a position. For a unified entry the check is
  // also what permits the dereference of position below.
  if (!position && (unified || mode != CalendarGridMode::month)) return std::nullopt;
  if (!snapshot) return std::nullopt;

  const GridCalendar grid(*snapshot);
  std::string token;
  // The token records which position the button was made from. A unified one is built with the
  // family, a per-mode one with the anchor, mode and revision; the default anchor goes without a
  // revision, as there is no position to take one from.
  if (unified) {
    token = CalendarGridPositionStore::unifiedSourcePosition(*position, unifiedFamily);
  } else if (position) {
    token = CalendarGridPositionStore::sourcePosition(position->anchor, mode, position->revision);
  } else {
    token = CalendarGridPositionStore::sourcePosition(grid.defaultAnchor(mode, date), mode,
                                                      std::nullopt);
  }
  SetCalendarGridPositionIntent intent;
  intent.accountKey.set(snapshot->accountKey);
  intent.viewID.set(*viewID);
  intent.mode.set(std::string(rawValue(mode)));
  // generationMonth comes from the snapshot's grid alone and currentMonth from this entry's date,
  // so an entry dated later than its snapshot still sends its own month.
  intent.generationMonth.set(grid.generationMonth());
  intent.currentMonth.set(grid.monthKey(date));
  intent.timeZone.set(snapshot->timeZone);
  intent.sourcePosition.set(std::move(token));
  intent.operation.set(std::string(operation));
  intent.value.set(std::string(value));
  return intent;
}

platform::foundation::JSONValue timelineEntryJSON(const CalendarGridEntry& entry) {
  using platform::foundation::JSONValue;
  // State and title are computed here rather than stored, so they follow the entry's fields at the
  // time of writing.
  JSONValue::Object object{
      {"date", platform::widgetkit::millisecondsJSON(entry.date)},
      {"state", contentStateName(entry.state())},
      {"title", entry.title()},
      {"preview", entry.preview},
      {"mode", rawValue(entry.mode)},
      {"unified", entry.unified},
      {"unifiedFamily", platform::widgetkit::familyName(entry.unifiedFamily)},
      {"showAddButton", entry.showAddButton},
  };
  if (entry.viewID) object.emplace("viewID", *entry.viewID);
  if (entry.position) object.emplace("position", entry.position->jsonValue());
  if (entry.snapshot) {
    object.emplace("snapshot",
                   JSONValue::Object{{"generatedAt", platform::widgetkit::numberJSON(
                                                         entry.snapshot->generatedAt)}});
  }
  return object;
}

}  // namespace plenda
