#pragma once

#include <concepts>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/foundation/json_value.h"
#include "platform/foundation/task_context.h"
#include "platform/intents/intent_parameter.h"

namespace platform::intents {

// What a successful action intent returns: nothing to show.
struct IntentResult {};

// An action intent is a plain value that a widget's button carries and the
// system performs inside the extension. Its type declares:
//   static constexpr std::string_view name, title;      name: how requests call it
//   static constexpr bool isDiscoverable, openAppWhenRun;
//   template <class Self> static auto parameters(Self& self);
//       std::tie of its IntentParameter members, in declaration order
//   IntentResult perform(const TaskContext&) const;
//       throws the intent's error (its description is what the user reads)
//       or CancellationError when the task is cancelled
template <class Intent>
concept ActionIntent =
    std::default_initializable<Intent> &&
    requires(Intent& intent, const Intent& constIntent, const platform::foundation::TaskContext& context) {
      { Intent::name } -> std::convertible_to<std::string_view>;
      { Intent::title } -> std::convertible_to<std::string_view>;
      { Intent::isDiscoverable } -> std::convertible_to<bool>;
      { Intent::openAppWhenRun } -> std::convertible_to<bool>;
      Intent::parameters(intent);
      Intent::parameters(constIntent);
      { constIntent.perform(context) } -> std::same_as<IntentResult>;
    };

struct IntentParameterDescription {
  std::string name;
  std::string title;
  std::string type;  // "string", "boolean", ...
};

struct IntentDescription {
  std::string name;
  std::string title;
  bool isDiscoverable = false;
  bool openAppWhenRun = false;
  std::vector<IntentParameterDescription> parameters;
};

// A perform request whose parameter values do not fit the intent.
class IntentParameterError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The parameter values of an intent as a JSON object of name -> value;
// parameters without a value are left out.
template <ActionIntent Intent>
foundation::JSONValue::Object parameterValues(const Intent& intent) {
  foundation::JSONValue::Object values;
  const auto add = [&](const auto& parameter) {
    using Coding = IntentValueCoding<typename std::remove_cvref_t<decltype(parameter)>::Value>;
    if (parameter.value()) values.emplace(parameter.name(), Coding::encode(*parameter.value()));
  };
  std::apply([&](const auto&... parameter) { (add(parameter), ...); }, Intent::parameters(intent));
  return values;
}

// An action intent type that the system can describe and run by name.
class ActionIntentType {
 public:
  template <ActionIntent Intent>
  static ActionIntentType of();

  const IntentDescription& description() const { return description_; }
  const std::string& name() const { return description_.name; }

  // Makes the intent from its parameter values (a JSON object of name ->
  // value) and performs it. Before anything runs, throws IntentParameterError
  // when the values are not an object, name something that is no parameter,
  // leave a parameter without a value (absent or null) or give one of the
  // wrong type. Otherwise returns or throws what perform does.
  IntentResult perform(const foundation::JSONValue& parameters, const foundation::TaskContext& context) const {
    return perform_(parameters, context);
  }

 private:
  using Perform = std::function<IntentResult(const foundation::JSONValue&, const foundation::TaskContext&)>;
  ActionIntentType(IntentDescription description, Perform perform)
      : description_(std::move(description)), perform_(std::move(perform)) {}

  // Checks that every member of `values` names one of `names`.
  static void requireKnownNames(const foundation::JSONValue::Object& values, const std::vector<std::string>& names);

  template <class Parameter>
  static void assign(Parameter& parameter, const foundation::JSONValue::Object& values);

  IntentDescription description_;
  Perform perform_;
};

template <class Parameter>
void ActionIntentType::assign(Parameter& parameter, const foundation::JSONValue::Object& values) {
  using Coding = IntentValueCoding<typename Parameter::Value>;
  const auto found = values.find(parameter.name());
  if (found == values.end() || found->second.isNull()) {
    throw IntentParameterError("missing parameter: " + parameter.name());
  }
  auto value = Coding::decode(found->second);
  if (!value) {
    throw IntentParameterError("parameter " + parameter.name() + " must be a " + std::string(Coding::typeName));
  }
  parameter.set(std::move(*value));
}

template <ActionIntent Intent>
ActionIntentType ActionIntentType::of() {
  IntentDescription description;
  description.name = std::string(Intent::name);
  description.title = std::string(Intent::title);
  description.isDiscoverable = Intent::isDiscoverable;
  description.openAppWhenRun = Intent::openAppWhenRun;
  const auto describe = [&](const auto& parameter) {
    using Coding = IntentValueCoding<typename std::remove_cvref_t<decltype(parameter)>::Value>;
    description.parameters.push_back({parameter.name(), parameter.title(), std::string(Coding::typeName)});
  };
  const Intent blank;
  std::apply([&](const auto&... parameter) { (describe(parameter), ...); }, Intent::parameters(blank));

  std::vector<std::string> names;
  for (const auto& parameter : description.parameters) names.push_back(parameter.name);
  auto perform = [names](const foundation::JSONValue& parameters, const foundation::TaskContext& context) {
    const auto* values = parameters.object();
    if (values == nullptr) throw IntentParameterError("parameters must be a JSON object");
    requireKnownNames(*values, names);
    Intent intent;
    std::apply([&](auto&... parameter) { (assign(parameter, *values), ...); }, Intent::parameters(intent));
    return intent.perform(context);
  };
  return ActionIntentType(std::move(description), std::move(perform));
}

}  // namespace platform::intents
