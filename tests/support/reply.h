#pragma once

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/foundation/json_value.h"

namespace plenda::testing {

// Walking a reply (a command's answer, a file a process wrote) that may lack
// what the test looks for. A missing member or element, or one of another
// type, throws MissingFromReply: gtest ends the test there as failed, with
// the path that was missing and the reply, instead of the test crashing on a
// null pointer (and leaving its processes behind) or walking on.
class MissingFromReply : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One step of a path: a member's name or an element's index.
struct ReplyStep {
  ReplyStep(const char* member) : name(member) {}  // NOLINT(google-explicit-constructor)
  ReplyStep(std::string_view member) : name(member) {}  // NOLINT(google-explicit-constructor)
  ReplyStep(int element) : index(static_cast<std::size_t>(element)), isIndex(true) {}  // NOLINT
  std::string_view name;
  std::size_t index = 0;
  bool isIndex = false;
};

// The value at `path` under `value`.
inline const platform::foundation::JSONValue& at(const platform::foundation::JSONValue& value,
                                                 std::initializer_list<ReplyStep> path) {
  const platform::foundation::JSONValue* current = &value;
  std::string walked;
  for (const auto& step : path) {
    const platform::foundation::JSONValue* next = nullptr;
    if (step.isIndex) {
      walked += "[" + std::to_string(step.index) + "]";
      const auto* array = current->array();
      if (array && step.index < array->size()) next = &(*array)[step.index];
    } else {
      walked += "." + std::string(step.name);
      next = current->find(step.name);
    }
    if (next == nullptr) {
      throw MissingFromReply("the reply has no " + walked + ": " + value.encoded().substr(0, 2000));
    }
    current = next;
  }
  return *current;
}

// The elements of an array.
inline const platform::foundation::JSONValue::Array& items(
    const platform::foundation::JSONValue& value) {
  if (const auto* array = value.array()) return *array;
  throw MissingFromReply("not an array: " + value.encoded().substr(0, 2000));
}

// A string member's text.
inline const std::string& textAt(const platform::foundation::JSONValue& value,
                                 std::initializer_list<ReplyStep> path) {
  if (const auto* text = at(value, path).string()) return *text;
  throw MissingFromReply("not a string at the path in: " + value.encoded().substr(0, 2000));
}

// A number member's value.
inline double numberAt(const platform::foundation::JSONValue& value,
                       std::initializer_list<ReplyStep> path) {
  if (const auto number = at(value, path).number()) return *number;
  throw MissingFromReply("not a number at the path in: " + value.encoded().substr(0, 2000));
}

}  // namespace plenda::testing
