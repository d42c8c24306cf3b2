#include "widgets/core/widget_settings.h"

#include "platform/foundation/bundle.h"

namespace plenda {

// The information dictionary is read once per process by the main bundle.
std::string WidgetSettings::groupID() {
  return platform::foundation::Bundle::main().string("PlendaWidgetAppGroup").value_or("");
}

std::string WidgetSettings::scheme() {
  return platform::foundation::Bundle::main().string("PlendaWidgetURLScheme").value_or("");
}

}  // namespace plenda
