/*
 * A JSON value that is not a string gives nullopt, which ActionIntentType::assign turns into an
 * IntentParameterError.
 */
#include "platform/intents/intent_parameter.h"

namespace platform::intents {

std::optional<std::string> IntentValueCoding<std::string>::decode(const foundation::JSONValue& value) {
  if (const auto* text = value.string()) return *text;
  return std::nullopt;
}

}  // namespace platform::intents
