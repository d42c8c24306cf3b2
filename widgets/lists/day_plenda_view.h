#pragma once

#include <string_view>

#include "platform/ui/view.h"
#include "widgets/core/plenda_entry.h"

namespace plenda {

// The content of the day list widget: a header (list title, date, add
// link), as many rows of the entry's list as fit the height, and a link
// that counts the to-dos not shown; an empty-state label when the list has
// nothing to show; the state view when the entry is not ready.
struct DayPlendaView {
  PlendaEntry entry;

  platform::ui::View body() const;
};

// Fixed texts and symbols of the day list.
inline constexpr std::string_view kAddSymbol = "plus.circle.fill";
inline constexpr std::string_view kAddLabel = "添加事件";
inline constexpr std::string_view kListDoneText = "当前列表待办已完成";
inline constexpr std::string_view kListDoneSymbol = "checkmark.circle";
inline constexpr std::string_view kNoTodosTodayText = "今天没有待办";
inline constexpr std::string_view kNoTodosInListText = "当前列表没有待办";
inline constexpr std::string_view kNoTodosSymbol = "sun.max";

}  // namespace plenda
