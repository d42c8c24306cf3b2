#pragma once

#include <string_view>

#include "platform/ui/view.h"
#include "widgets/core/plenda_entry.h"

namespace plenda {

// The agenda half of the calendar overview: the selected day with its item
// count, the day's items as to-do rows with their checkboxes, an empty-state
// line when there is nothing to list, and "还有 N 项" for what does not fit.
// It fills the space it is given and clips to it.
struct CalendarAgenda {
  PlendaEntry entry;

  platform::ui::View body() const;
};

// Fixed texts of the agenda.
inline constexpr std::string_view kAgendaTodayLabel = "今日";
inline constexpr std::string_view kAgendaDayUnavailable = "该日期内容暂不可用";
inline constexpr std::string_view kAgendaTodayEmpty = "今天暂无日程";
inline constexpr std::string_view kAgendaDayEmpty = "所选日期暂无日程";

}  // namespace plenda
