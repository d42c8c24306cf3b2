#include "bench/generated_snapshot.h"

#include <cstdio>
#include <stdexcept>

#include "tests/support/snapshot_fixture.h"

namespace plenda::bench {

using namespace plenda::testing;

namespace {

constexpr int kDays = 100;

JSONValue task(int n) {
  JSONValue task = sampleTask("task-" + std::to_string(n),
                              "整理第 " + std::to_string(n) + " 项待办 and a longer title");
  member(task, "actionToken") = "token-" + std::to_string(n) + "-0123456789abcdef";
  member(task, "calendarBackgroundColor") = "#aabbcc";
  return task;
}

// Task n goes to day n % 100, to its to-dos or its calendar entries by turns.
void addTasks(JSONValue& days, int& next, int count) {
  for (int k = 0; k < count; ++k, ++next) {
    auto& day = element(days, static_cast<std::size_t>(next % kDays));
    member(day, next % 2 ? "calendarTasks" : "dayPlendaTasks").array()->push_back(task(next));
  }
}

}  // namespace

std::string generatedSnapshot(std::size_t bytes, double validDays) {
  JSONValue doc = sampleSnapshot();
  member(doc, "validUntil") = kNowMs + validDays * 86400000.0;
  auto& days = member(doc, "days");
  days = JSONValue::Array{};
  for (int d = 0; d < kDays; ++d) {
    char key[16];
    std::snprintf(key, sizeof key, "2026-%02d-%02d", 1 + d / 28, 1 + d % 28);
    JSONValue day = sampleDay(key);
    member(day, "lunarLabel") = "初一";
    days.array()->push_back(std::move(day));
  }
  // Tasks are added in batches sized from what is left, measuring the
  // document between batches, until less than two tasks' worth is left.
  int next = 0;
  std::size_t size = dumpJSON(doc).size();
  const std::size_t taskSize = dumpJSON(task(100000)).size() + 1;
  if (size + 2 * taskSize > bytes) throw std::invalid_argument("generatedSnapshot: size too small");
  while (size + 2 * taskSize <= bytes) {
    addTasks(days, next, static_cast<int>((bytes - size) / taskSize / 2 + 1));
    size = dumpJSON(doc).size();
  }
  std::string text = dumpJSON(doc);
  if (text.size() > bytes) throw std::logic_error("generatedSnapshot: overshot the size");
  text.append(bytes - text.size(), ' ');
  return text;
}

}  // namespace plenda::bench
