/*
 * Describes the one configurable parameter, view, through its member pointer, in a list built on
 * the first call and shared by later ones.
 */
#include "widgets/lists/calendar_overview_configuration_intent.h"

namespace plenda {

using Intent = CalendarOverviewConfigurationIntent;

const std::vector<platform::intents::ConfigurationParameter<Intent>>&
CalendarOverviewConfigurationIntent::parameters() {
  static const std::vector<platform::intents::ConfigurationParameter<Intent>> kParameters{
      platform::intents::entityParameter("view", "日历视图", &Intent::view),
  };
  return kParameters;
}

}  // namespace plenda
