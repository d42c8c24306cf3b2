/*
 * Maps the editor's display mode to the grid's and describes the configuration parameters to the
 * editor. Each parameter ties a key to a member of the intent, and the summary refers to two of
 * those keys by name, so a renamed key has to change in both places.
 */
#include "widgets/grid/calendar_configuration_intent.h"

namespace plenda {

using Intent = CalendarConfigurationIntent;

CalendarGridMode gridMode(CalendarWidgetMode mode) {
  switch (mode) {
    case CalendarWidgetMode::month:
      return CalendarGridMode::month;
    case CalendarWidgetMode::week:
      return CalendarGridMode::week;
    case CalendarWidgetMode::fortnight:
      return CalendarGridMode::fortnight;
  }
  // Reached only by a value outside the enumerators, which then counts as month.
  return CalendarGridMode::month;
}

const std::vector<platform::intents::ConfigurationParameter<Intent>>&
CalendarConfigurationIntent::parameters() {
  // The defaults given here repeat the member initialisers of the intent and must stay equal to
  // them.
  static const std::vector<platform::intents::ConfigurationParameter<Intent>> kParameters{
      platform::intents::entityParameter("view", "日历视图", &Intent::view),
      platform::intents::enumParameter("mode", "显示视图", std::optional(CalendarWidgetMode::month),
                                       &Intent::mode),
      platform::intents::boolParameter("showAddButton", "显示添加按钮", std::optional<bool>(true),
                                       &Intent::showAddButton),
  };
  return kParameters;
}

platform::intents::ParameterSummary CalendarConfigurationIntent::parameterSummary(
    platform::widgetkit::WidgetFamily family) const {
  if (family == platform::widgetkit::WidgetFamily::systemMedium) return {"${showAddButton}", {}};
  return {"${mode}", {"showAddButton"}};
}

}  // namespace plenda
