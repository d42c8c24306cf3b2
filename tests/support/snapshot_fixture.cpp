/*
 * Builds the JSON snapshot that tests start from, and gives them the means to alter and print it.
 * sampleSnapshot puts together the results of sampleTask and sampleDay with fixed times and
 * counts, building a new value on each call. Tests then change single places through the
 * references that member and element return, and turn the result into text with dumpJSON.
 */
#include "tests/support/snapshot_fixture.h"

#include <stdexcept>

namespace plenda::testing {

JSONValue sampleTask(const std::string& id, const std::string& title) {
  return JSONValue::Object{
      {"id", id}, {"title", title}, {"complete", false}, {"color", "#ff0000"}, {"date", "2026-01-15"},
  };
}

// The counts are plain values: filling dayPlendaTasks does not change them, so a test that adds
// tasks sets the totals itself.
JSONValue sampleDay(const std::string& date) {
  return JSONValue::Object{
      {"date", date},
      {"dayPlendaTotal", 1},
      {"dayPlendaCompleted", 0},
      {"dayPlendaTasks", JSONValue::Array{}},
      {"calendarTotal", 0},
      {"calendarCompleted", 0},
      {"calendarTasks", JSONValue::Array{}},
  };
}

JSONValue sampleSnapshot() {
  JSONValue today = sampleDay("2026-01-15");
  JSONValue task = sampleTask("t1", "Buy milk");
  // sampleTask gives no token, so this adds the member, and to this task alone.
  member(task, "actionToken") = "tok-1";
  member(today, "dayPlendaTasks") = JSONValue::Array{task};

  JSONValue recent = JSONValue::Object{
      {"id", "recent"},        {"title", "Recent"},  {"kind", "recent"},
      {"total", 2},            {"completed", 1},     {"visibleTotal", 2},
      {"tasks", JSONValue::Array{sampleTask("r1", "Call"), sampleTask("r2", "Write")}},
      {"withoutExpired", JSONValue::Object{{"total", 1}, {"completed", 0}, {"visibleTotal", 1},
                                           {"tasks", JSONValue::Array{sampleTask("r1", "Call")}}}},
  };
  JSONValue work = JSONValue::Object{
      {"id", "category.work"}, {"title", "Work"}, {"kind", "category"}, {"total", 0},
      {"completed", 0},        {"visibleTotal", 0}, {"tasks", JSONValue::Array{}},
      {"withoutExpired", JSONValue::Object{{"total", 0}, {"completed", 0}, {"visibleTotal", 0},
                                           {"tasks", JSONValue::Array{}}}},
  };

  // The two limits differ: the snapshot holds for 86400000 ms, a day after kNowMs, but the lists
  // for 3600000 ms, an hour. A test can pick a time between them to have stale lists in a valid
  // snapshot.
  return JSONValue::Object{
      {"schemaVersion", 1},
      {"generatedAt", kNowMs},
      {"timeZone", "Asia/Shanghai"},
      {"privacyState", "ready"},
      {"accountKey", kAccountKey},
      {"today", "2026-01-15"},
      {"validUntil", kNowMs + 86400000.0},
      {"weekStartDay", 1},
      {"accentColor", "#11abac"},
      {"days", JSONValue::Array{today, sampleDay("2026-01-16")}},
      {"listOptions",
       JSONValue::Array{
           JSONValue::Object{{"id", "category.work"}, {"title", "Work"}, {"kind", "category"}},
           JSONValue::Object{{"id", "folder.home"}, {"title", "Home"}, {"kind", "folder"}},
       }},
      {"lists", JSONValue::Array{recent, work}},
      {"listsValidUntil", kNowMs + 3600000.0},
  };
}

// A missing key is added, so this can also create members; a value that is not an object throws.
JSONValue& member(JSONValue& object, const std::string& key) {
  auto* members = object.object();
  if (members == nullptr) throw std::logic_error("not an object");
  return (*members)[key];
}

// Unlike member, this does not grow anything: with two days, the indexes 0 and 1 work and 2
// throws.
JSONValue& element(JSONValue& array, std::size_t index) {
  auto* elements = array.array();
  if (elements == nullptr || index >= elements->size()) throw std::logic_error("no such element");
  return (*elements)[index];
}

std::string dumpJSON(const JSONValue& value) {
  auto text = value.dump();
  if (!text) throw std::logic_error("fixture is not valid JSON");
  return *text;
}

}  // namespace plenda::testing
