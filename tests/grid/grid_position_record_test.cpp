/*
 * Pins the stored form of a calendar position: which JSON decodes, what the writer puts out, and
 * that a decoded record survives being written and read again. The cases are made from one
 * complete record, kFull, by changing or removing a single member with tweaked(), so a refusal can
 * be put down to that member. The raw values of the grid modes are checked on their own because
 * the decoder depends on them for its mode member. The two grid errors are checked for message,
 * equality and use in a hashed set.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "tests/grid/grid_fixture.h"
#include "widgets/grid/calendar_grid_error.h"
#include "widgets/grid/calendar_grid_mode.h"
#include "widgets/grid/calendar_grid_position.h"

namespace {

using namespace plenda;
using namespace plenda::testing;

// Keys in alphabetical order, no spaces, and a whole-number time written with .0, just as the
// writer gives them. The round-trip check compares this string byte for byte, so a new member has
// to go in at its sorted place.
const std::string kFull =
    "{\"accountKey\":\"" + kAccountKey +
    "\",\"anchor\":\"2026-01-12\",\"configurationAppliedAt\":1768449590000.0,\"currentMonth\":"
    "\"2026-01\","
    "\"followsToday\":false,\"generationMonth\":\"2026-01\",\"mode\":\"week\",\"revision\":\"" +
    kRevision +
    "\",\"selectedDate\":\"2026-01-14\",\"timeZone\":\"Asia/"
    "Shanghai\",\"updatedAt\":1768449595000.25,\"viewID\":\"" +
    kView + "\"}";

// kFull with one member replaced (or removed, for a null JSONValue() marker).
std::string tweaked(const std::string& key, const std::optional<JSONValue>& value) {
  // kFull is parsed anew on each call, so a change made for one case does not reach the next.
  auto json = *JSONValue::parse(kFull);
  // An empty optional erases the key, while JSONValue(nullptr) counts as a value and leaves an
  // explicit null. That keeps an absent member and a null one apart as separate cases.
  if (value) {
    member(json, key) = *value;
  } else {
    json.object()->erase(key);
  }
  return dumpJSON(json);
}

TEST(CalendarGridMode, ParsesExactlyItsThreeRawValues) {
  EXPECT_EQ(calendarGridMode("month"), CalendarGridMode::month);
  EXPECT_EQ(calendarGridMode("week"), CalendarGridMode::week);
  EXPECT_EQ(calendarGridMode("fortnight"), CalendarGridMode::fortnight);
  // Nothing is trimmed or folded to lower case: a trailing space or newline is enough for a
  // refusal.
  for (const char* text : {"Month", "WEEK", "week ", " fortnight", "", "fortnight\n", "day"}) {
    EXPECT_FALSE(calendarGridMode(text)) << text;
  }
  // What rawValue() writes must parse back to the same mode, or a stored position could not be
  // read again.
  for (const auto mode :
       {CalendarGridMode::month, CalendarGridMode::week, CalendarGridMode::fortnight}) {
    EXPECT_EQ(calendarGridMode(rawValue(mode)), mode);
  }
}

TEST(CalendarGridPosition, DecodesStrictlyAndIgnoresUnknownKeys) {
  const auto full = CalendarGridPosition::decode(kFull);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->viewID, kView);
  EXPECT_EQ(full->mode, CalendarGridMode::week);
  EXPECT_EQ(full->selectedDate, "2026-01-14");
  EXPECT_EQ(full->updatedAt, 1768449595000.25);
  EXPECT_EQ(full->revision, kRevision);
  // Compared with false rather than negated, because negating an optional would accept an absent
  // value too.
  EXPECT_EQ(full->followsToday, false);
  EXPECT_EQ(full->configurationAppliedAt, 1768449590000.0);
  // The same time without a fraction is an integer in JSON and must still arrive as a double.
  EXPECT_EQ(
      CalendarGridPosition::decode(tweaked("configurationAppliedAt", JSONValue(1768449590000)))
          ->configurationAppliedAt,
      1768449590000.0);

  // Unknown keys, null optionals and integer times are accepted. A wrong type is refused even in
  // an optional member: null means no value there, but a number for revision fails the whole
  // record.
  struct Case {
    const char* name;
    std::string json;
    bool decodes;
  };
  const Case cases[] = {
      {"an unknown key", tweaked("note", JSONValue("kept out")), true},
      {"optionals null",
       [] {
         // Sets the four optional members to an explicit null, which has to decode like leaving
         // them out.
         auto json = *JSONValue::parse(kFull);
         for (const char* key :
              {"selectedDate", "revision", "followsToday", "configurationAppliedAt"}) {
           member(json, key) = nullptr;
         }
         return dumpJSON(json);
       }(),
       true},
      {"an integer time", tweaked("updatedAt", JSONValue(1768449595000)), true},
      {"mode in another letter case", tweaked("mode", JSONValue("Week")), false},
      {"an unknown mode", tweaked("mode", JSONValue("day")), false},
      {"updatedAt as a string", tweaked("updatedAt", JSONValue("1768449595000")), false},
      {"no updatedAt", tweaked("updatedAt", std::nullopt), false},
      {"no anchor", tweaked("anchor", std::nullopt), false},
      {"viewID null", tweaked("viewID", JSONValue(nullptr)), false},
      {"accountKey a number", tweaked("accountKey", JSONValue(1)), false},
      {"revision a number", tweaked("revision", JSONValue(7)), false},
      {"followsToday a string", tweaked("followsToday", JSONValue("false")), false},
      {"configurationAppliedAt a boolean", tweaked("configurationAppliedAt", JSONValue(true)),
       false},
      {"selectedDate an array", tweaked("selectedDate", JSONValue(JSONValue::Array{})), false},
      {"an array", "[" + kFull + "]", false},
      {"not JSON", "{\"viewID\":", false},
      {"empty", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CalendarGridPosition::decode(c.json).has_value(), c.decodes) << c.name;

  // Removing an optional member altogether also decodes and leaves the field empty.
  const auto bare = CalendarGridPosition::decode(tweaked("revision", std::nullopt));
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->revision);
}

TEST(CalendarGridPosition, WritesSortedCompactJSONWithoutAbsentFields) {
  auto month = storedPosition(CalendarGridMode::month, "2026-01-01", false);
  // Half a millisecond is exact in binary, so the text can be compared without rounding.
  month.updatedAt = 1768449600000.5;
  EXPECT_EQ(month.jsonValue().encoded(),
            "{\"accountKey\":\"" + kAccountKey +
                "\",\"anchor\":\"2026-01-01\",\"currentMonth\":\"2026-01\",\"generationMonth\":"
                "\"2026-01\","
                "\"mode\":\"month\",\"timeZone\":\"Asia/"
                "Shanghai\",\"updatedAt\":1768449600000.5,\"viewID\":\"" +
                kView + "\"}");
  // kFull has twelve members, four of them optional. With none of those set, eight remain, and
  // each one that is set adds one, as the selected date does below.
  EXPECT_EQ(month.jsonValue().object()->size(), 8u);
  month.selectedDate = "2026-01-20";
  const auto withSelection = month.jsonValue();
  EXPECT_EQ(withSelection.object()->size(), 9u);
  EXPECT_EQ(*withSelection.find("selectedDate"), JSONValue("2026-01-20"));

  // A file with an extra key reads, and the key is gone after the next write.
  const auto read = CalendarGridPosition::decode(tweaked("note", JSONValue("x")));
  ASSERT_TRUE(read);
  // Byte equality with kFull shows three things at once: the added note is gone, the keys are
  // sorted and whole times keep their .0.
  EXPECT_EQ(read->jsonValue().encoded(), kFull);
  EXPECT_EQ(CalendarGridPosition::decode(read->jsonValue().encoded()), read);
}

TEST(CalendarGridError, TwoCasesWithTheirOwnFixedMessages) {
  const auto unavailable = CalendarGridError::unavailable();
  const auto stale = CalendarGridError::stalePosition();
  EXPECT_EQ(unavailable.description(), "请打开 Plenda清单并解锁后重试。");
  EXPECT_EQ(stale.description(), "日历内容已更新，请在当前视图重新操作。");
  EXPECT_FALSE(unavailable == stale);
  EXPECT_TRUE(stale == CalendarGridError::stalePosition());
  // Two equal errors must also hash alike, or the set would keep three elements instead of two.
  const std::unordered_set<CalendarGridError> errors{unavailable, stale,
                                                     CalendarGridError::unavailable()};
  EXPECT_EQ(errors.size(), 2u);
}

}  // namespace
