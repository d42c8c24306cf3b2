#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/localized_error.h"

namespace platform::foundation {

// What encoding throws for a document that JSON cannot carry faithfully.
class JSONEncodingError : public LocalizedError {
 public:
  JSONEncodingError() : LocalizedError("The data could not be written as JSON.") {}
};

// A JSON document held as plain values. Integers (whole numbers that fit a
// signed 64-bit value) and other numbers are kept apart, so readers can be
// strict about which they accept. Objects keep their keys sorted, and that is
// the order in which they are written.
class JSONValue {
 public:
  using Array = std::vector<JSONValue>;
  using Object = std::map<std::string, JSONValue, std::less<>>;
  enum class Type { null, boolean, integer, number, string, array, object };

  JSONValue() = default;
  JSONValue(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  JSONValue(bool value) : value_(value) {}  // NOLINT
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  JSONValue(T value) : value_(static_cast<std::int64_t>(value)) {}  // NOLINT
  JSONValue(double value) : value_(value) {}  // NOLINT
  JSONValue(std::string value) : value_(std::move(value)) {}  // NOLINT
  JSONValue(std::string_view value) : value_(std::string(value)) {}  // NOLINT
  JSONValue(const char* value) : value_(std::string(value)) {}  // NOLINT
  JSONValue(Array value) : value_(std::move(value)) {}  // NOLINT
  JSONValue(Object value) : value_(std::move(value)) {}  // NOLINT

  Type type() const { return static_cast<Type>(value_.index()); }
  bool isNull() const { return type() == Type::null; }

  // Typed reads: nothing when the value has another type. number() accepts
  // integers too, as doubles.
  std::optional<bool> boolean() const;
  std::optional<std::int64_t> integer() const;
  std::optional<double> number() const;
  const std::string* string() const { return std::get_if<std::string>(&value_); }
  const Array* array() const { return std::get_if<Array>(&value_); }
  const Object* object() const { return std::get_if<Object>(&value_); }
  Array* array() { return std::get_if<Array>(&value_); }
  Object* object() { return std::get_if<Object>(&value_); }

  // The member of an object, or nullptr (also when this is not an object).
  const JSONValue* find(std::string_view key) const;

  // Compact text with sorted keys. Nothing when the document holds a number
  // that is not finite or a string that is not valid UTF-8, which JSON cannot
  // carry faithfully.
  std::optional<std::string> dump() const;
  // dump(), throwing JSONEncodingError where it gives nothing.
  std::string encoded() const;

  // How parse takes a number too large for a double (beyond about 1.8e308
  // either way, such as 1e400), which JSON allows but no double holds.
  enum class NumbersBeyondRange {
    refused,   // the document breaks the rule, as for any other fault
    infinite,  // the infinity of its sign: a number no reader can use, and
               // one dump() refuses, so that it is never written back unseen
  };

  // One document read by the system's JSON rule (json_document.h): strict,
  // at most kMaxJSONDepth levels deep, numbers finite. Nothing on any error.
  // Whole numbers outside the signed 64-bit range are numbers, not integers.
  static std::optional<JSONValue> parse(
      std::string_view text, NumbersBeyondRange beyondRange = NumbersBeyondRange::refused);

  friend bool operator==(const JSONValue&, const JSONValue&) = default;

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object> value_;
};

}  // namespace platform::foundation
