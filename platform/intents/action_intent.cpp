/*
 * Rejects a perform request that names a parameter the intent does not declare, before the intent
 * is built or any value assigned.
 */
#include "platform/intents/action_intent.h"

#include <algorithm>

namespace platform::intents {

void ActionIntentType::requireKnownNames(const foundation::JSONValue::Object& values,
                                         const std::vector<std::string>& names) {
  for (const auto& [name, value] : values) {
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      throw IntentParameterError("unknown parameter: " + name);
    }
  }
}

}  // namespace platform::intents
