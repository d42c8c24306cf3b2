/*
 * Turns a toggle's state into a to-do row by choosing the colors, the label and the visibility,
 * and leaves the arrangement to taskRow().
 */
#include "widgets/lists/completion_toggle_style.h"

#include "widgets/lists/list_completion_icon.h"
#include "widgets/lists/task_row.h"

namespace plenda {

namespace ui = platform::ui;

ui::View CompletionToggleStyle::makeBody(const ui::ToggleConfiguration& configuration) const {
  const bool on = configuration.isOn;
  // Only a completed row is ever hidden; an open one shows whatever the setting.
  const bool hidden = hideWhenCompleted && on;

  const ui::View checkbox =
      ui::Button(configuration.intent, ListCompletionIcon{on, checkboxStroke, checkboxFill,
                                                          checkboxForeground, monochrome}
                                           .body()
                                           .frame(ui::FixedFrame{.width = 18, .height = 18}))
          .accessibilityLabel(std::string(on ? kMarkIncompleteLabel : kMarkCompleteLabel) + title);
  ui::View titleView = taskRowTitle(title, on ? completedForeground : foreground, on);
  if (url) titleView = ui::Link(*url, titleView);

  // Opacity hides the row without removing it, so the rows below do not move; taps and
  // accessibility must be switched off separately because an invisible view still has its place.
  return taskRow(checkbox, titleView,
                 taskRowDateLabel(dateLabel, on ? completedDateForeground : dateForeground))
      .opacity(hidden ? 0 : 1)
      .allowsHitTesting(!hidden)
      .accessibilityHidden(hidden)
      .accessibilityElement(ui::AccessibilityChildBehavior::contain);
}

}  // namespace plenda
