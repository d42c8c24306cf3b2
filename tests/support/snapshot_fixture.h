#pragma once

#include <string>

#include "platform/foundation/json_value.h"

namespace plenda::testing {

using platform::foundation::JSONValue;

// 2026-01-15 12:00 in Asia/Shanghai (04:00 UTC), the "now" of most tests.
inline constexpr double kNow = 1768449600.0;
inline constexpr double kNowMs = kNow * 1000.0;
inline const std::string kAccountKey(64, 'a');

JSONValue sampleTask(const std::string& id, const std::string& title);
JSONValue sampleDay(const std::string& date);

// A ready snapshot in Asia/Shanghai generated at kNow and valid for a day,
// with today's day holding one to-do ("t1", token "tok-1"), list options for
// one category and one folder, and fresh "recent" and category summaries.
JSONValue sampleSnapshot();

// Member access for tweaking fixtures: fixture["days"][0]["date"] = "...".
JSONValue& member(JSONValue& object, const std::string& key);
JSONValue& element(JSONValue& array, std::size_t index);

std::string dumpJSON(const JSONValue& value);

}  // namespace plenda::testing
