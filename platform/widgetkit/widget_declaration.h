#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgetkit/widget_family.h"
#include "platform/widgetkit/widget_provider.h"

namespace platform::widgetkit {

// What a widget tells the widget service about itself. Widgets whose
// configuration is an intent name it; a static configuration names none.
// A declaration without provider stands in for a widget still to come.
struct WidgetDeclaration {
  std::string kind;
  std::string displayName;
  std::string description;
  std::vector<WidgetFamily> supportedFamilies;
  bool contentMarginsDisabled = false;
  std::optional<std::string> configurationIntent;
  std::shared_ptr<const WidgetProvider> provider;
};

}  // namespace platform::widgetkit
