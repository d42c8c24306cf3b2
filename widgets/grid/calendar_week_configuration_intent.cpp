/*
 * Describes the two settings to the configuration editor, tying each key to the member that holds
 * its value.
 */
#include "widgets/grid/calendar_week_configuration_intent.h"

namespace plenda {

using Intent = CalendarWeekConfigurationIntent;

// The list is built on the first call and lives on, so the returned reference stays valid.
const std::vector<platform::intents::ConfigurationParameter<Intent>>& Intent::parameters() {
  static const std::vector<platform::intents::ConfigurationParameter<Intent>> kParameters{
      platform::intents::entityParameter("view", "日历视图", &Intent::view),
      platform::intents::enumParameter("span", "显示范围", std::optional(CalendarWeekSpan::single),
                                       &Intent::span),
  };
  return kParameters;
}

// These names must match the keys in parameters().
platform::intents::ParameterSummary Intent::parameterSummary() const {
  return {"${span}", {"view"}};
}

}  // namespace plenda
