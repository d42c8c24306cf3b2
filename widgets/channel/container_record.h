#pragma once

#include <concepts>

#include "platform/foundation/json_value.h"

namespace plenda {

// The record kinds that the extension writes into the container. Each kind
// opts in by specialising this to true next to its definition (the command
// requests and list hints here, the calendar stores with their records);
// nothing else can be written.
template <class Record>
inline constexpr bool isContainerRecord = false;

// A record that can be written: it opts in and gives its JSON object (keys
// are its field names; absent optionals are left out).
template <class Record>
concept ContainerRecord = isContainerRecord<Record> && requires(const Record& record) {
  { record.jsonValue() } -> std::same_as<platform::foundation::JSONValue>;
};

}  // namespace plenda
