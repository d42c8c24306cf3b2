#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view.h"
#include "platform/widgetkit/widget_family.h"
#include "platform/widgetkit/widget_provider.h"

namespace platform::widgetkit {

// What a widget tells the widget service about itself. Widgets whose
// configuration is an intent name it; a static configuration names none.
// A declaration without provider stands in for a widget still to come.
//
// `content` draws one entry (as its provider made it, inside std::any); the
// colour scheme, rendering mode, family and time zone reach the view through
// its environment when it is drawn. A widget without content can give
// timelines but no pictures.
using WidgetContent = std::function<ui::View(const std::any& entry)>;

struct WidgetDeclaration {
  std::string kind;
  std::string displayName;
  std::string description;
  std::vector<WidgetFamily> supportedFamilies;
  bool contentMarginsDisabled = false;
  std::optional<std::string> configurationIntent;
  std::shared_ptr<const WidgetProvider> provider;
  WidgetContent content;
};

}  // namespace platform::widgetkit
