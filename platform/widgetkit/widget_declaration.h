#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/widgetkit/widget_family.h"

namespace platform::widgetkit {

// What a widget tells the widget service about itself. Widgets whose
// configuration is an intent name it; a static configuration names none.
struct WidgetDeclaration {
  std::string kind;
  std::string displayName;
  std::string description;
  std::vector<WidgetFamily> supportedFamilies;
  bool contentMarginsDisabled = false;
  std::optional<std::string> configurationIntent;
};

}  // namespace platform::widgetkit
