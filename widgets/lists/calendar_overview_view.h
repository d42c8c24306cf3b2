#pragma once

#include <string_view>

#include "platform/ui/view.h"
#include "widgets/core/plenda_entry.h"

namespace plenda {

// The content of the calendar overview widget: the month's title over the
// agenda of the selected day and the month mini-calendar, side by side in
// the medium family and stacked in the large one. An entry that is not
// ready shows the state view; so does a ready live entry without a valid
// view id (as needsCalendarView), the only place where that state arises
// for this widget.
struct CalendarOverviewView {
  PlendaEntry entry;

  // The state the view shows instead of its content; nothing when it shows
  // the content.
  std::optional<ContentState> shownState() const;

  platform::ui::View body() const;
};

// The widget title the state view shows, and the text of a family the
// widget does not offer.
inline constexpr std::string_view kCalendarOverviewTitle = "事件 + 日历";
inline constexpr std::string_view kCalendarOverviewOtherFamily = "请更换中号或大号组件";

}  // namespace plenda
