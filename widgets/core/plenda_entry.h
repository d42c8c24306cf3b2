#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "widgets/core/widget_snapshot.h"

namespace plenda {

enum class ContentState {
  ready,
  locked,
  signedOut,
  unavailable,
  expired,
  needsSelection,
  loadingList,
  needsCalendarView,
};

// The case name, as written in timelines ("needsSelection").
std::string_view contentStateName(ContentState state);

// Fixed ids and titles of the lists an entry can show.
inline constexpr std::string_view kDayPlendaListID = "day-plenda";
inline constexpr std::string_view kRecentListID = "recent";
inline constexpr std::string_view kCategoryKind = "category";
inline constexpr std::string_view kDayPlendaTitle = "Day Plenda";
inline constexpr std::string_view kRecentTitle = "最近待办";
inline constexpr std::string_view kCategoryFallbackTitle = "分类清单";

// The timeline entry of the day list, calendar overview and focus timer
// widgets. `date` (seconds since 1970) is the "now" of every rule below; none
// of them reads a file or the clock.
struct PlendaEntry {
  double date = 0;
  SharedSnapshot snapshot;  // absent when the store gave none
  bool preview = false;
  std::string selectedListId;
  bool showExpired = false;
  bool showAddButton = false;
  std::optional<std::string> calendarViewID;
  std::optional<std::string> selectedCalendarDateKey;

  ContentState state() const;
  std::optional<WidgetListSummary> selectedList() const;
  std::optional<WidgetDay> selectedCalendarDay() const;
  std::string listTitle() const;

  // A deep link into the host ("<scheme>://widget/calendar" or
  // "/day-plenda"). A link of an entry that is not ready carries the date
  // alone. Nothing when the scheme is empty or not a valid URL scheme.
  std::optional<std::string> url(bool calendar, const std::optional<std::string>& date,
                                 const std::optional<std::string>& task, bool add) const;
};

}  // namespace plenda
