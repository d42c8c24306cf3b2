#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/json_value.h"

namespace platform::intents {

// How a parameter's values travel as JSON (in a perform request, and in the
// intent a button carries). Other value types (enumerations by raw value,
// entities by id) join by specialising it.
template <class T>
struct IntentValueCoding;

template <>
struct IntentValueCoding<std::string> {
  static constexpr std::string_view typeName = "string";
  static std::optional<std::string> decode(const foundation::JSONValue& value);
  static foundation::JSONValue encode(const std::string& value) { return value; }
};

template <>
struct IntentValueCoding<bool> {
  static constexpr std::string_view typeName = "boolean";
  static std::optional<bool> decode(const foundation::JSONValue& value) { return value.boolean(); }
  static foundation::JSONValue encode(bool value) { return value; }
};

template <>
struct IntentValueCoding<std::int64_t> {
  static constexpr std::string_view typeName = "integer";
  static std::optional<std::int64_t> decode(const foundation::JSONValue& value) { return value.integer(); }
  static foundation::JSONValue encode(std::int64_t value) { return value; }
};

template <class T>
concept IntentValue = requires(const foundation::JSONValue& json, const T& value) {
  { IntentValueCoding<T>::decode(json) } -> std::same_as<std::optional<T>>;
  { IntentValueCoding<T>::encode(value) } -> std::same_as<foundation::JSONValue>;
};

// One parameter of an intent: its name (as the intent's code calls it), the
// title the system shows, and its value, which it has not until it is set.
// Parameters have no default.
template <IntentValue T>
class IntentParameter {
 public:
  using Value = T;

  IntentParameter(std::string name, std::string title) : name_(std::move(name)), title_(std::move(title)) {}

  const std::string& name() const { return name_; }
  const std::string& title() const { return title_; }
  const std::optional<T>& value() const { return value_; }
  void set(T value) { value_ = std::move(value); }

  // The value. The system sets every parameter before it performs an intent,
  // so reading one without a value is a fault of the caller.
  const T& operator*() const {
    if (!value_) throw std::logic_error("intent parameter " + name_ + " has no value");
    return *value_;
  }

 private:
  std::string name_;
  std::string title_;
  std::optional<T> value_;
};

}  // namespace platform::intents
