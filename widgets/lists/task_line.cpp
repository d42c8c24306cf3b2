#include "widgets/lists/task_line.h"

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

WidgetListColors TaskLine::listColors(const ui::EnvironmentValues& environment) const {
  return WidgetListColors(entry.snapshot ? &*entry.snapshot : nullptr, environment.isMonochrome(),
                          environment.colorScheme == ui::ColorScheme::dark);
}

ui::Color TaskLine::textForeground(const ui::EnvironmentValues& environment) const {
  return listColors(environment).textForeground(task.complete);
}

ui::Color TaskLine::dateForeground(bool complete, const ui::EnvironmentValues& environment) const {
  return listColors(environment).dateForeground(dateRole(complete));
}

ui::Color TaskLine::checkboxStroke(const ui::EnvironmentValues& environment) const {
  return listColors(environment).checkboxStroke(task.listCheckboxColor);
}

ui::Color TaskLine::checkboxFill(const ui::EnvironmentValues& environment) const {
  return listColors(environment).checkboxFill(task.listCheckboxColor);
}

std::optional<std::string> TaskLine::dateLabel() const {
  if (!showDate) return std::nullopt;
  return WidgetListDateFormatter::label(task.date, entry.date, dateCalendar());
}

std::optional<std::string> TaskLine::url() const {
  return entry.url(calendar, date, task.id, false);
}

std::optional<ui::IntentValue> TaskLine::completionIntent() const {
  if (!interactive || !task.actionToken || task.actionToken->empty()) return std::nullopt;
  if (!entry.snapshot || entry.state() != ContentState::ready) return std::nullopt;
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

WidgetListDateRole TaskLine::dateRole(bool complete) const {
  return WidgetListDateFormatter::role(task.date, entry.date, dateCalendar(), complete);
}

ui::View TaskLine::body() const {
  // Everything that does not depend on the environment is worked out once
  // here; the closure keeps these values, not the entry.
  const WidgetListColors base = listColors({});
  const WidgetListDateRole openRole = dateRole(false);
  const WidgetListDateRole completedRole = dateRole(true);
  const auto label = dateLabel();
  const auto link = url();
  const auto intent = completionIntent();
  const WidgetTask shown = task;
  const bool titleLinked = interactive;
  const bool wholeRowLinked = linked && !interactive;
  return ui::EnvironmentReader([base, openRole, completedRole, label, link, intent, shown,
                                titleLinked, wholeRowLinked](
                                   const ui::EnvironmentValues& environment) -> ui::View {
    WidgetListColors colors = base;
    colors.monochrome = environment.isMonochrome();
    colors.dark = environment.colorScheme == ui::ColorScheme::dark;
    const auto checkboxColor = shown.listCheckboxColor;

    if (intent) {
      const CompletionToggleStyle style{
          colors.textForeground(false),
          colors.textForeground(true),
          colors.dateForeground(openRole),
          colors.dateForeground(completedRole),
          colors.checkboxStroke(checkboxColor),
          colors.checkboxFill(checkboxColor),
          colors.checkboxForeground(),
          colors.monochrome,
          shown.title,
          link,
          label,
          shown.hideWhenCompleted.value_or(false),
      };
      return ui::Toggle(shown.complete, *intent, ui::EmptyView(),
                        [style](const ui::ToggleConfiguration& configuration) {
                          return style.makeBody(configuration);
                        })
          .accessibilityLabel(std::string(kCompletionStateLabel) + shown.title);
    }

    const ui::View icon = ListCompletionIcon{shown.complete, colors.checkboxStroke(checkboxColor),
                                             colors.checkboxFill(checkboxColor),
                                             colors.checkboxForeground(), colors.monochrome}
                              .body();
    ui::View title =
        taskRowTitle(shown.title, colors.textForeground(shown.complete), shown.complete);
    // An interactive row without toggle links its title alone.
    if (titleLinked && link) title = ui::Link(*link, title);
    const ui::View row = taskRow(
        icon, title,
        taskRowDateLabel(label, colors.dateForeground(shown.complete ? completedRole : openRole)));
    if (wholeRowLinked && link) return ui::Link(*link, row);
    return row;
  });
}

}  // namespace plenda
