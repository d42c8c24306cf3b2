#pragma once

#include <string_view>

#include "platform/widgetkit/widget_declaration.h"

namespace plenda {

// The focus timer widget: the host's focus timer with its countdown and a
// button that starts focus or ends the running phase.
struct TomatoFocusWidget {
  static constexpr std::string_view kind = "TomatoFocus";
  platform::widgetkit::WidgetDeclaration body() const;
};

}  // namespace plenda
