#pragma once

#include <string>

#include "platform/foundation/json_value.h"

namespace platform::ui {

// An intent as a button or toggle carries it: the intent's type name and its
// parameters (name -> value). The widget host runs it through the
// extension's `perform` request when the control is tapped.
struct IntentValue {
  std::string type;
  platform::foundation::JSONValue parameters = platform::foundation::JSONValue::Object{};

  friend bool operator==(const IntentValue&, const IntentValue&) = default;
};

}  // namespace platform::ui
