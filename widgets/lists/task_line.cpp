/*
 * Turns one task and its entry into a row that is a completion toggle, a row with a linked title,
 * a single link or a plain row. prepare() works out the label, link, intent and date roles, and
 * Prepared::draw() adds the colours of the environment. content() does both in one go, while
 * body() keeps the prepared row and draws it when the environment is read. The completion intent,
 * not the interactive flag alone, decides whether the row is a toggle.
 */
#include "widgets/lists/task_line.h"

#include <memory>

#include "platform/foundation/time_zone.h"
#include "platform/intents/action_intent.h"
#include "platform/ui/controls.h"
#include "platform/ui/geometry_reader.h"
#include "widgets/channel/set_plenda_complete_intent.h"
#include "widgets/lists/completion_toggle_style.h"
#include "widgets/lists/list_completion_icon.h"
#include "widgets/lists/task_row.h"

namespace plenda {

namespace ui = platform::ui;

// An entry without a snapshot passes null, so WidgetListColors has to cope with that.
WidgetListColors TaskLine::listColors(const ui::EnvironmentValues& environment) const {
  return WidgetListColors(entry.snapshot ? &*entry.snapshot : nullptr, environment.isMonochrome(),
                          environment.colorScheme == ui::ColorScheme::dark);
}

ui::Color TaskLine::textForeground(const ui::EnvironmentValues& environment) const {
  return listColors(environment).textForeground(task.complete);
}

// Works in two steps: the task's date gives a role, and the role gives the colour. The state comes
// from `complete`, not from the task, so either look can be asked for.
ui::Color TaskLine::dateForeground(bool complete, const ui::EnvironmentValues& environment) const {
  return listColors(environment).dateForeground(dateRole(complete, dateCalendar()));
}

ui::Color TaskLine::checkboxStroke(const ui::EnvironmentValues& environment) const {
  return listColors(environment).checkboxStroke(task.listCheckboxColor);
}

ui::Color TaskLine::checkboxFill(const ui::EnvironmentValues& environment) const {
  return listColors(environment).checkboxFill(task.listCheckboxColor);
}

std::optional<std::string> TaskLine::dateLabel() const {
  return dateLabel(dateCalendar());
}

// The label is relative to entry.date, not to the clock, so a row drawn later still shows the text
// that belongs to its entry.
std::optional<std::string> TaskLine::dateLabel(const platform::foundation::Calendar& days) const {
  if (!showDate) return std::nullopt;
  return WidgetListDateFormatter::label(task.date, entry.date, days);
}

std::optional<std::string> TaskLine::url() const {
  return entry.url(calendar, date, task.id, false);
}

// Each condition must hold: an interactive row, a non-empty action token, a snapshot and a ready
// state. If one fails there is no intent, and draw() falls back to a row without a toggle.
std::optional<ui::IntentValue> TaskLine::completionIntent() const {
  if (!interactive || !task.actionToken || task.actionToken->empty()) return std::nullopt;
  if (!entry.snapshot || entry.state() != ContentState::ready) return std::nullopt;
  // The intent carries the state to reach, not an order to flip: an open task sends true, so a
  // second run asks for the same result.
  const SetPlendaCompleteIntent intent(entry.snapshot->accountKey, *task.actionToken,
                                       !task.complete);
  return ui::IntentValue{std::string(SetPlendaCompleteIntent::name),
                         platform::intents::parameterValues(intent)};
}

platform::foundation::Calendar TaskLine::dateCalendar() const {
  if (entry.snapshot) return entry.snapshot->calendar();
  return platform::foundation::Calendar::gregorian(
      platform::foundation::deviceTimeZoneIdentifier());
}

WidgetListDateRole TaskLine::dateRole(bool complete,
                                      const platform::foundation::Calendar& days) const {
  return WidgetListDateFormatter::role(task.date, entry.date, days, complete);
}

// What a row draws, worked out once from the task and the entry; only the
// colours wait for the environment's scheme and rendering mode.
struct TaskLine::Prepared {
  // Holds the rules for a default environment; draw() sets the two flags that depend on the real
  // one.
  WidgetListColors colors;
  // Both roles are kept because the toggle style takes a date colour for the open and for the
  // completed state.
  WidgetListDateRole openRole;
  WidgetListDateRole completedRole;
  std::optional<std::string> label;
  std::optional<std::string> link;
  std::optional<ui::IntentValue> intent;
  WidgetTask task;
  bool titleLinked;     // an interactive row without toggle links its title
  bool wholeRowLinked;  // a row without interaction may be one link

  ui::View draw(const ui::EnvironmentValues& environment) const {
    // The prepared row is shared and const, so the flags are set on a copy. They must be set
    // before any colour is asked for, or the colours would follow the default environment.
    WidgetListColors shown = colors;
    shown.monochrome = environment.isMonochrome();
    shown.dark = environment.colorScheme == ui::ColorScheme::dark;
    const auto& checkboxColor = task.listCheckboxColor;

    if (intent) {
      // The values are matched by position, so their order must follow the fields of
      // CompletionToggleStyle. Text and date colours go in as pairs, open first and completed
      // second.
      const CompletionToggleStyle style{
          shown.textForeground(false),
          shown.textForeground(true),
          shown.dateForeground(openRole),
          shown.dateForeground(completedRole),
          shown.checkboxStroke(checkboxColor),
          shown.checkboxFill(checkboxColor),
          shown.checkboxForeground(),
          shown.monochrome,
          task.title,
          link,
          label,
          task.hideWhenCompleted.value_or(false),
      };
      // The toggle's own label is empty because the style already holds the title. The closure
      // copies the style, which is a local of this call and would be gone by the time the toggle
      // is drawn.
      return ui::Toggle(task.complete, *intent, ui::EmptyView(),
                        [style](const ui::ToggleConfiguration& configuration) {
                          return style.makeBody(configuration);
                        })
          .accessibilityLabel(std::string(kCompletionStateLabel) + task.title);
    }

    const ui::View icon = ListCompletionIcon{task.complete, shown.checkboxStroke(checkboxColor),
                                             shown.checkboxFill(checkboxColor),
                                             shown.checkboxForeground(), shown.monochrome}
                              .body();
    ui::View title = taskRowTitle(task.title, shown.textForeground(task.complete), task.complete);
    // An interactive row lands here when it got no intent, for example for want of an action
    // token; its title can still open the link.
    if (titleLinked && link) title = ui::Link(*link, title);
    const ui::View row = taskRow(
        icon, title,
        taskRowDateLabel(label, shown.dateForeground(task.complete ? completedRole : openRole)));
    // prepare() sets this flag only for rows that are not interactive, so it excludes titleLinked
    // and a link is not placed inside another.
    if (wholeRowLinked && link) return ui::Link(*link, row);
    return row;
  }
};

TaskLine::Prepared TaskLine::prepare() const {
  // One calendar serves the label and both roles.
  const auto days = dateCalendar();
  // The values follow the field order of Prepared. The empty environment stands in only until
  // draw() sets the scheme and rendering mode.
  return Prepared{listColors({}),
                  dateRole(false, days),
                  dateRole(true, days),
                  dateLabel(days),
                  url(),
                  completionIntent(),
                  task,
                  interactive,
                  linked && !interactive};
}

// Prepares the row anew on each call, unlike body().
ui::View TaskLine::content(const ui::EnvironmentValues& environment) const {
  return prepare().draw(environment);
}

// The preparation runs once, when body() is called; reading the environment again costs only a
// draw().
ui::View TaskLine::body() const {
  // The closure keeps the prepared row, not the entry.
  return ui::EnvironmentReader(
      [row = std::make_shared<const Prepared>(prepare())](
          const ui::EnvironmentValues& environment) { return row->draw(environment); });
}

}  // namespace plenda
