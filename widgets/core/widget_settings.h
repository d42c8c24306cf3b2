#pragma once

#include <string>

namespace plenda {

// The extension's two settings from its Info.plist. An absent key, or a value
// that is not a string, reads as "" and switches off what needs it.
struct WidgetSettings {
  static std::string groupID();  // "PlendaWidgetAppGroup"
  static std::string scheme();   // "PlendaWidgetURLScheme"
};

}  // namespace plenda
