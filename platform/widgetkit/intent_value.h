#pragma once

#include <string>

#include "platform/foundation/json_value.h"
#include "platform/intents/action_intent.h"
#include "platform/ui/intent_value.h"

namespace platform::widgetkit {

// An action intent as a widget's button or toggle carries it: its type
// name and the values its parameters hold (parameters without one left out).
template <intents::ActionIntent Intent>
ui::IntentValue intentValue(const Intent& intent) {
  return {std::string(Intent::name), foundation::JSONValue(intents::parameterValues(intent))};
}

}  // namespace platform::widgetkit
