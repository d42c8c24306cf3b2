#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/json_value.h"
#include "platform/widgetkit/widget_family.h"
#include "widgets/core/plenda_entry.h"
#include "widgets/core/widget_snapshot.h"
#include "widgets/grid/calendar_grid_mode.h"
#include "widgets/grid/calendar_grid_position.h"
#include "widgets/grid/set_calendar_grid_position_intent.h"

namespace plenda {

// The timeline entry of the calendar grid widget. `date` (seconds since
// 1970) is the "now" of every rule below; none of them reads a file or the
// clock.
struct CalendarGridEntry {
  double date = 0;
  SharedSnapshot snapshot;  // absent when the store gave none
  bool preview = false;  // the sample entry
  // Present only when it is a UUID; in the letter case the configuration holds.
  std::optional<std::string> viewID;
  CalendarGridMode mode = CalendarGridMode::month;
  // The view's stored position as validated for this entry's date.
  std::optional<CalendarGridPosition> position;
  bool unified = false;  // the position is the per-family one
  platform::widgetkit::WidgetFamily unifiedFamily = platform::widgetkit::WidgetFamily::systemLarge;
  bool showAddButton = false;

  // The entry the state view and the deep links are made from: the day
  // list's list id, expired and add button shown, this view, no selection.
  PlendaEntry listEntry() const;
  // The list entry's state; a ready entry that is no preview also needs a
  // valid view id (needsCalendarView otherwise).
  ContentState state() const;
  // The header's period: "2026年12月" for a month, "12月28日–1月3日" for a
  // week or fortnight; a fixed title when there is no usable date.
  std::string title() const;
  // The navigation a header or day button runs, with the nine parameters
  // set from what this entry shows; nothing for a preview, an entry that is
  // not ready, without a view id or snapshot, or without a position (a
  // per-mode month grid may navigate from its default anchor).
  std::optional<SetCalendarGridPositionIntent> intent(std::string_view operation,
                                                      std::string_view value) const;
};

// The entry as the widget service receives it: "date" in milliseconds, its
// "state" and "title", and its own fields under their names ("mode" by raw
// value, "unifiedFamily" by family name, "position" as stored and validated,
// absent optionals left out). The snapshot is named, not copied:
// "snapshot":{"generatedAt":ms}.
platform::foundation::JSONValue timelineEntryJSON(const CalendarGridEntry& entry);

}  // namespace plenda
