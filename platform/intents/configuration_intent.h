#pragma once

#include <any>
#include <concepts>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/json_value.h"
#include "platform/intents/app_enum.h"
#include "platform/intents/entity.h"
#include "platform/intents/entity_query.h"

namespace platform::intents {

// A stored configuration that cannot be read: not an object, an unknown
// parameter, or a value of the wrong JSON type.
class ConfigurationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the editor shows for a configuration: a text, in which "${name}"
// stands for the value of that parameter, and the parameters listed beneath it.
struct ParameterSummary {
  std::string text;
  std::vector<std::string> parameters;

  friend bool operator==(const ParameterSummary&, const ParameterSummary&) = default;
};

// One parameter of a configuration intent of type `Intent`. A stored value is
// JSON: a Boolean, an enumeration case by raw value, an entity by id; null
// or a missing key holds nothing.
template <class Intent>
struct ConfigurationParameter {
  std::string name;
  std::string title;
  // The editor's view of the parameter: its type, declared default, offered
  // values or query.
  foundation::JSONValue description;
  std::optional<AnyEntityQuery> query;
  std::function<void(Intent&)> clear;
  // Throws ConfigurationError for a value of the wrong type.
  std::function<void(Intent&, const foundation::JSONValue&)> assign;
  // Null when the parameter holds nothing.
  std::function<foundation::JSONValue(const Intent&)> value;
};

template <class Intent>
ConfigurationParameter<Intent> boolParameter(std::string name, std::string title, std::optional<bool> defaultValue,
                                             std::optional<bool> Intent::*member) {
  ConfigurationParameter<Intent> parameter;
  foundation::JSONValue::Object description{{"type", "bool"}};
  if (defaultValue) description.emplace("default", *defaultValue);
  parameter.description = std::move(description);
  parameter.clear = [member](Intent& intent) { intent.*member = std::nullopt; };
  parameter.assign = [member, name](Intent& intent, const foundation::JSONValue& value) {
    const auto flag = value.boolean();
    if (!flag) throw ConfigurationError(name + ": expected true or false");
    intent.*member = *flag;
  };
  parameter.value = [member](const Intent& intent) -> foundation::JSONValue {
    if (!(intent.*member)) return nullptr;
    return *(intent.*member);
  };
  parameter.name = std::move(name);
  parameter.title = std::move(title);
  return parameter;
}

template <class Intent, AppEnum E>
ConfigurationParameter<Intent> enumParameter(std::string name, std::string title, std::optional<E> defaultValue,
                                             std::optional<E> Intent::*member) {
  ConfigurationParameter<Intent> parameter;
  foundation::JSONValue::Array values;
  for (const auto& entry : AppEnumTraits<E>::allCases()) {
    values.emplace_back(foundation::JSONValue::Object{{"value", entry.rawValue}, {"title", entry.displayName}});
  }
  foundation::JSONValue::Object description{{"type", "enum"},
                                            {"typeDisplayName", std::string_view(AppEnumTraits<E>::typeDisplayName)},
                                            {"values", std::move(values)}};
  if (defaultValue) description.emplace("default", rawValue(*defaultValue));
  parameter.description = std::move(description);
  parameter.clear = [member](Intent& intent) { intent.*member = std::nullopt; };
  parameter.assign = [member, name](Intent& intent, const foundation::JSONValue& value) {
    const auto* raw = value.string();
    const auto found = raw ? fromRawValue<E>(*raw) : std::nullopt;
    if (!found) throw ConfigurationError(name + ": expected one of the enumeration's raw values");
    intent.*member = *found;
  };
  parameter.value = [member](const Intent& intent) -> foundation::JSONValue {
    if (!(intent.*member)) return nullptr;
    return rawValue(*(intent.*member));
  };
  parameter.name = std::move(name);
  parameter.title = std::move(title);
  return parameter;
}

// An entity parameter is stored by id and restored through the entity's
// default query, as the system does: an id that the query no longer
// resolves leaves the parameter holding nothing.
template <class Intent, AppEntity E>
ConfigurationParameter<Intent> entityParameter(std::string name, std::string title, std::optional<E> Intent::*member) {
  using Query = typename E::DefaultQuery;
  ConfigurationParameter<Intent> parameter;
  parameter.description = foundation::JSONValue::Object{
      {"type", "entity"},
      {"typeDisplayName", std::string_view(E::typeDisplayName)},
      {"query", std::string_view(Query::name)},
  };
  parameter.query = eraseEntityQuery<Query>();
  parameter.clear = [member](Intent& intent) { intent.*member = std::nullopt; };
  parameter.assign = [member, name](Intent& intent, const foundation::JSONValue& value) {
    const auto* id = value.string();
    if (!id) throw ConfigurationError(name + ": expected an entity id");
    auto found = Query{}.entities({*id});
    if (found.empty()) {
      intent.*member = std::nullopt;
    } else {
      intent.*member = std::move(found.front());
    }
  };
  parameter.value = [member](const Intent& intent) -> foundation::JSONValue {
    if (!(intent.*member)) return nullptr;
    return std::string((intent.*member)->id);
  };
  parameter.name = std::move(name);
  parameter.title = std::move(title);
  return parameter;
}

// A configuration intent: the values the system stores for one widget. Its
// type declares
//   static constexpr std::string_view name, title;   name: how requests call it
//   static const std::vector<ConfigurationParameter<I>>& parameters();  in stored order
// and its default constructor is the initialiser the editor runs for a new
// widget.
template <class I>
concept ConfigurationIntent = std::default_initializable<I> && std::copy_constructible<I> && requires {
  { I::name } -> std::convertible_to<std::string_view>;
  { I::title } -> std::convertible_to<std::string_view>;
  { I::parameters() } -> std::convertible_to<const std::vector<ConfigurationParameter<I>>&>;
};

// A configuration intent with its type forgotten; values travel as std::any
// holding the intent.
struct ConfigurationIntentDescriptor {
  std::string name;
  std::string title;
  // Per parameter in stored order: {"name","title",...description}.
  foundation::JSONValue::Array parameters;
  std::vector<AnyEntityQuery> queries;
  std::function<std::any()> initial;
  // Throws ConfigurationError.
  std::function<std::any(const foundation::JSONValue&)> decode;
  std::function<foundation::JSONValue(const std::any&)> encode;
  // What the editor shows for a configuration when the intent's summary
  // does not depend on the widget's family (its parameterSummary() takes
  // no family); empty otherwise.
  std::function<ParameterSummary(const std::any&)> summary;

  const AnyEntityQuery* query(std::string_view queryName) const;
};

// A configuration read from JSON: every parameter starts holding nothing,
// and each key of the object sets the parameter of that name.
template <ConfigurationIntent I>
I decodeConfiguration(const foundation::JSONValue& json) {
  const auto* members = json.object();
  if (!members) throw ConfigurationError("a configuration is a JSON object of parameter values");
  const auto& parameters = I::parameters();
  for (const auto& [key, value] : *members) {
    bool known = false;
    for (const auto& parameter : parameters) known = known || parameter.name == key;
    if (!known) throw ConfigurationError("unknown parameter " + key + " of " + std::string(I::name));
  }
  I intent;
  for (const auto& parameter : parameters) {
    parameter.clear(intent);
    if (const auto* value = json.find(parameter.name); value && !value->isNull()) parameter.assign(intent, *value);
  }
  return intent;
}

// The stored form: parameter name -> value, parameters holding nothing left out.
template <ConfigurationIntent I>
foundation::JSONValue encodeConfiguration(const I& intent) {
  foundation::JSONValue::Object object;
  for (const auto& parameter : I::parameters()) {
    auto value = parameter.value(intent);
    if (!value.isNull()) object.emplace(parameter.name, std::move(value));
  }
  return object;
}

template <ConfigurationIntent I>
ConfigurationIntentDescriptor describeConfigurationIntent() {
  ConfigurationIntentDescriptor descriptor;
  descriptor.name = std::string(I::name);
  descriptor.title = std::string(I::title);
  for (const auto& parameter : I::parameters()) {
    foundation::JSONValue entry = parameter.description;
    if (auto* object = entry.object()) {
      object->insert_or_assign("name", parameter.name);
      object->insert_or_assign("title", parameter.title);
    }
    descriptor.parameters.push_back(std::move(entry));
    if (parameter.query && !descriptor.query(parameter.query->name)) descriptor.queries.push_back(*parameter.query);
  }
  descriptor.initial = [] { return std::any(I{}); };
  descriptor.decode = [](const foundation::JSONValue& json) { return std::any(decodeConfiguration<I>(json)); };
  descriptor.encode = [](const std::any& value) { return encodeConfiguration(std::any_cast<const I&>(value)); };
  if constexpr (requires(const I& intent) {
                  { intent.parameterSummary() } -> std::convertible_to<ParameterSummary>;
                }) {
    descriptor.summary = [](const std::any& value) {
      return std::any_cast<const I&>(value).parameterSummary();
    };
  }
  return descriptor;
}

inline const AnyEntityQuery* ConfigurationIntentDescriptor::query(std::string_view queryName) const {
  for (const auto& candidate : queries) {
    if (candidate.name == queryName) return &candidate;
  }
  return nullptr;
}

}  // namespace platform::intents
