#pragma once

#include <vector>

#include "platform/widgetkit/widget_declaration.h"

namespace plenda {

// The widget bundle: the extension's four widgets in their fixed order
// (day list, calendar overview, calendar grid, focus timer).
struct PlendaWidgets {
  static std::vector<platform::widgetkit::WidgetDeclaration> body();
};

}  // namespace plenda

// Started by the extension main of the platform.
extern "C" int PlendaWidgets_main();
