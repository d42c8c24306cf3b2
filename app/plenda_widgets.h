#pragma once

#include <vector>

#include "platform/intents/action_intent.h"
#include "platform/intents/configuration_intent.h"
#include "platform/widgetkit/widget_declaration.h"

namespace plenda {

// The widget bundle: the extension's four widgets in their fixed order
// (day list, calendar overview, calendar grid, focus timer).
struct PlendaWidgets {
  static std::vector<platform::widgetkit::WidgetDeclaration> body();
  // The action intents that the widgets' buttons run.
  static std::vector<platform::intents::ActionIntentType> intents();
  // The configuration intents that are declared but no widget uses.
  static std::vector<platform::intents::ConfigurationIntentDescriptor> configurationIntents();
};

}  // namespace plenda

// Started by the extension main of the platform.
extern "C" int PlendaWidgets_main();
