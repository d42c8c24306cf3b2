#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/color.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"

namespace plenda {

// The look of a to-do row whose toggle completes the to-do from the widget:
// a checkbox button that flips the toggle (running the toggle's intent, which
// carries the state it flips to), the title (a link when the row has one),
// and the date label. A completed row that hides when completed keeps its
// 18-point slot, invisible, taking no taps and hidden from accessibility.
struct CompletionToggleStyle {
  platform::ui::Color foreground;               // title while off
  platform::ui::Color completedForeground;      // title while on
  platform::ui::Color dateForeground;           // date label while off
  platform::ui::Color completedDateForeground;  // date label while on
  platform::ui::Color checkboxStroke;
  platform::ui::Color checkboxFill;
  platform::ui::Color checkboxForeground;
  bool monochrome = false;
  std::string title;
  std::optional<std::string> url;
  std::optional<std::string> dateLabel;
  bool hideWhenCompleted = false;

  platform::ui::View makeBody(const platform::ui::ToggleConfiguration& configuration) const;
};

// Accessibility labels of the checkbox button, before the title.
inline constexpr std::string_view kMarkCompleteLabel = "标记为完成：";
inline constexpr std::string_view kMarkIncompleteLabel = "标记为未完成：";

}  // namespace plenda
