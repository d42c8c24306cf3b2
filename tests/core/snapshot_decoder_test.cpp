/*
 * Feeds documents to the snapshot decoder and checks that it either returns a complete snapshot or
 * nothing at all. Tests mostly take the sample document as a JSON tree, change some members and
 * let decode() write it out as text for the decoder. Where the exact spelling matters, as with
 * very wide numbers, broken bytes or deep nesting, they edit the text itself. Unknown keys and
 * null optionals are let through, while a wrong type anywhere in a known record rejects the whole
 * document.
 */
#include "widgets/core/snapshot_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/foundation/json_document.h"
#include "tests/support/snapshot_fixture.h"

namespace {

using plenda::decodeWidgetSnapshot;
using namespace plenda::testing;

std::optional<plenda::WidgetSnapshot> decode(const JSONValue& document) {
  return decodeWidgetSnapshot(dumpJSON(document));
}

// Returns a reference into doc, so assigning through it changes the document that is decoded
// later. It must not outlive doc.
JSONValue& firstTask(JSONValue& doc) { return element(member(element(member(doc, "days"), 0), "dayPlendaTasks"), 0); }

TEST(SnapshotDecoder, DecodesEveryRecordOfAFullDocument) {
  JSONValue doc = sampleSnapshot();
  // The values need not be real colours, since the decoder keeps palette entries as plain strings.
  // Each differs from the others, so a value landing in the wrong field would show.
  member(doc, "calendarPalette") = JSONValue::Object{
      {"surface", "#1"}, {"todaySurface", "#2"}, {"foreground", "#3"}, {"secondaryForeground", "#4"},
      {"grid", "#5"},    {"accent", "#6"},       {"holidayForeground", "#7"}, {"holidayBackground", "#8"},
      {"workForeground", "#9"}, {"workBackground", "#10"}};
  // undatedForeground is left out on purpose: a check below expects it to be empty while the rest
  // of the palette still decodes.
  member(doc, "listPalette") = JSONValue::Object{
      {"foreground", "a"}, {"completedForeground", "b"}, {"secondaryForeground", "c"},
      {"checkboxStroke", "d"}, {"checkboxFill", "e"}, {"checkboxForeground", "f"}, {"overdueForeground", "g"}};
  member(doc, "tomato") = JSONValue::Object{
      {"available", true}, {"status", "startTomatoTime"}, {"durationSeconds", 1500}, {"endsAt", 1.5e12},
      {"sessionId", "s"},  {"actionToken", "x"}, {"palette", JSONValue::Object{{"accent", "#ff0000"}}},
      {"confirmationOpen", false}};
  member(doc, "calendarShowCompletedLineThrough") = true;
  member(element(member(doc, "days"), 0), "holidayMarker") = "休";
  member(firstTask(doc), "calendarStrikethrough") = true;

  const auto snapshot = decode(doc);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->schemaVersion, 1);
  EXPECT_EQ(snapshot->accountKey, kAccountKey);
  EXPECT_EQ(snapshot->days.size(), 2u);
  EXPECT_EQ(snapshot->days[0].holidayMarker, "休");
  EXPECT_EQ(snapshot->days[0].dayPlendaTasks[0].actionToken, "tok-1");
  // Comparing the optional with true demands that it is both present and true.
  EXPECT_EQ(snapshot->days[0].dayPlendaTasks[0].calendarStrikethrough, true);
  // An absent flag stays empty and does not turn into false, so the two remain distinguishable.
  EXPECT_EQ(snapshot->days[0].dayPlendaTasks[0].hideWhenCompleted, std::nullopt);
  EXPECT_EQ(snapshot->lists->at(0).withoutExpired->tasks.size(), 1u);
  EXPECT_EQ(snapshot->listOptions->at(1).kind, "folder");
  EXPECT_EQ(snapshot->calendarPalette->workBackground, "#10");
  EXPECT_EQ(snapshot->listPalette->overdueForeground, "g");
  EXPECT_EQ(snapshot->listPalette->undatedForeground, std::nullopt);
  EXPECT_EQ(snapshot->tomato->palette->accent, "#ff0000");
  EXPECT_EQ(snapshot->tomato->confirmationOpen, false);
  EXPECT_EQ(snapshot->calendarShowCompletedLineThrough, true);
}

TEST(SnapshotDecoder, IgnoresUnknownKeysAndTreatsNullOptionalsAsAbsent) {
  JSONValue doc = sampleSnapshot();
  member(doc, "futureKey") = JSONValue::Object{{"deep", JSONValue::Array{1, 2}}};
  member(firstTask(doc), "extra") = "x";
  // nullptr is written as JSON null. For an optional field that equals leaving the key out,
  // whereas a required key set to null fails the document.
  member(doc, "listOptions") = nullptr;
  member(element(member(doc, "days"), 0), "dayPlendaVisibleTotal") = nullptr;
  member(firstTask(doc), "actionToken") = nullptr;
  const auto snapshot = decode(doc);
  ASSERT_TRUE(snapshot);
  EXPECT_FALSE(snapshot->listOptions);
  EXPECT_FALSE(snapshot->days[0].dayPlendaVisibleTotal);
  EXPECT_FALSE(snapshot->days[0].dayPlendaTasks[0].actionToken);
}

TEST(SnapshotDecoder, NumbersAndIntegersFollowTheirFieldTypes) {
  JSONValue doc = sampleSnapshot();
  member(doc, "generatedAt") = 5;  // an integer is a number
  member(doc, "validUntil") = 1.5;
  // Spelled as a subtraction because 9223372036854775808 does not fit a signed 64-bit integer and
  // so could not be written and then negated.
  member(doc, "weekStartDay") = std::int64_t{-9223372036854775807 - 1};
  auto snapshot = decode(doc);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->generatedAt, 5.0);
  EXPECT_EQ(snapshot->weekStartDay, -9223372036854775807 - 1);

  // A number wider than 64 bits is still a JSON number.
  std::string text = dumpJSON(sampleSnapshot());
  const auto at = text.find("\"generatedAt\":");
  // The searched text is 14 characters long, so this lands right after the colon. The wide number
  // becomes the value of generatedAt, and the old value moves to the unknown key "ignored", which
  // keeps the document well formed.
  text.insert(at + 14, "123456789012345678901234567890, \"ignored\":");
  snapshot = decodeWidgetSnapshot(text);
  ASSERT_TRUE(snapshot);
  // A double cannot hold all 30 digits, so the expected value is the rounded one.
  EXPECT_DOUBLE_EQ(snapshot->generatedAt, 1.2345678901234568e29);
}

// Every case turns a valid document into one that must fail as a whole.
TEST(SnapshotDecoder, AnyBadValueFailsTheWholeDocument) {
  struct Case {
    const char* name;
    // Changes the document in place, starting from a new sample each time, so that one case's
    // damage cannot make the next one fail.
    std::function<void(JSONValue&)> spoil;
  };
  // Being optional excuses a key from being there, not from being right: a bad list variant,
  // palette or tomato rejects the document although it would load without that key. The numbers
  // are strict in one direction only, as an integer passes for a number but 1.0 does not pass for
  // an integer.
  const Case cases[] = {
      {"schemaVersion as string", [](JSONValue& d) { member(d, "schemaVersion") = "1"; }},
      {"integer written as 1.0", [](JSONValue& d) { member(d, "schemaVersion") = 1.0; }},
      {"required key missing", [](JSONValue& d) { d.object()->erase("today"); }},
      {"required key null", [](JSONValue& d) { member(d, "accountKey") = nullptr; }},
      {"listOptions as object", [](JSONValue& d) { member(d, "listOptions") = JSONValue::Object{}; }},
      {"optional of another type", [](JSONValue& d) { member(d, "listsValidUntil") = "soon"; }},
      {"task without color", [](JSONValue& d) { firstTask(d).object()->erase("color"); }},
      {"task flag as string", [](JSONValue& d) { member(firstTask(d), "hideWhenCompleted") = "yes"; }},
      {"day element not an object", [](JSONValue& d) { member(d, "days").array()->push_back(7); }},
      {"bad list variant", [](JSONValue& d) {
         member(element(member(d, "lists"), 0), "withoutExpired") = JSONValue::Object{{"total", 1}};
       }},
      {"palette missing a key", [](JSONValue& d) {
         member(d, "calendarPalette") = JSONValue::Object{{"surface", "#fff"}};
       }},
      {"tomato without sessionId", [](JSONValue& d) {
         member(d, "tomato") = JSONValue::Object{
             {"available", true}, {"status", "default"}, {"durationSeconds", 0}, {"actionToken", "t"}};
       }},
      {"tomato palette value of another type", [](JSONValue& d) {
         // All the required keys are present here, which leaves the numeric accent as the one
         // reason to fail.
         member(d, "tomato") = JSONValue::Object{{"available", true},  {"status", "default"},
                                                 {"durationSeconds", 0}, {"sessionId", "s"},
                                                 {"actionToken", "t"}, {"palette", JSONValue::Object{{"accent", 1}}}};
       }},
      {"document is an array", [](JSONValue& d) { d = JSONValue::Array{}; }},
  };
  for (const auto& c : cases) {
    JSONValue doc = sampleSnapshot();
    c.spoil(doc);
    EXPECT_FALSE(decode(doc)) << c.name;
  }
}

TEST(SnapshotDecoder, IntegerFieldsTakeOnlySigned64BitWholeNumbers) {
  const std::string valid = dumpJSON(sampleSnapshot());
  // Works on the text because a JSON tree would lose the spelling, such as 1e0, and its 64-bit
  // integers could not hold the larger values.
  const auto withWeekStart = [&](const std::string& number) {
    std::string text = valid;
    const std::string key = "\"weekStartDay\":1";
    // If the sample stopped containing this exact text, find would return npos and replace would
    // throw, so the test cannot quietly run on an unchanged document.
    text.replace(text.find(key), key.size(), "\"weekStartDay\":" + number);
    return decodeWidgetSnapshot(text);
  };
  EXPECT_EQ(withWeekStart("9223372036854775807")->weekStartDay, 9223372036854775807);
  EXPECT_EQ(withWeekStart("-9223372036854775808")->weekStartDay, -9223372036854775807 - 1);
  // The first and last values lie one step outside the signed 64-bit range. The second is 2 to the
  // power of 64, which would become 0 if only its low 64 bits were kept. 1.0 and 1e0 are whole in
  // value but not written as integers.
  for (const char* bad : {"9223372036854775808", "18446744073709551616", "1.0", "1e0", "-9223372036854775809"}) {
    EXPECT_FALSE(withWeekStart(bad)) << bad;
  }
}

TEST(SnapshotDecoder, MalformedBytesFail) {
  const std::string valid = dumpJSON(sampleSnapshot());
  std::string badUtf8 = valid;
  // Swaps the 3 bytes of "Buy" for 3 that never occur in UTF-8, so the length and the JSON around
  // them stay the same.
  badUtf8.replace(badUtf8.find("Buy milk"), 3, "\xff\xfe\xfd");
  const std::string cases[] = {
      "",
      "not json",
      valid.substr(0, valid.size() - 1),
      valid + "x",
      badUtf8,
      std::string(5000, '[') + std::string(5000, ']'),
      "{\"futureKey\":" + std::string(2000, '[') + std::string(2000, ']') + "}",
      "{\"generatedAt\":1e400}",
  };
  // Shows just the first 40 bytes on failure, as one of the inputs is 10000 bytes long.
  for (const auto& bytes : cases) EXPECT_FALSE(decodeWidgetSnapshot(bytes)) << bytes.substr(0, 40);
}

// Whether a document loads does not depend on an unrelated number: a wide
// whole number changes neither the depth limit nor anything else, and the
// decoder accepts exactly the documents that JSONValue reads.
TEST(SnapshotDecoder, DepthIsLimitedWhateverTheNumbers) {
  const std::string valid = dumpJSON(sampleSnapshot());
  // Puts the new members right behind the opening brace: substr(1) drops the original brace, and
  // the comma joins the two parts. It needs a document with at least one member, or the comma
  // would have nothing after it.
  const auto withMembers = [&](const std::string& members) {
    return "{" + members + "," + valid.substr(1);
  };
  const auto nested = [](std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
  };
  const std::string wide = "\"wide\":123456789012345678901234567890";
  constexpr auto kDepth = platform::foundation::kMaxJSONDepth;

  // The snapshot's object is the first level.
  const auto deepest = withMembers(wide + ",\"futureKey\":" + nested(kDepth - 1));
  // One object plus kDepth - 1 arrays makes exactly kDepth levels, the deepest nesting that is
  // accepted. With kDepth arrays, the first value in the loop below, the document is one level too
  // deep.
  EXPECT_TRUE(decodeWidgetSnapshot(deepest));
  EXPECT_TRUE(JSONValue::parse(deepest));
  // A million levels also makes sure the limit acts early, since a parser that recursed through
  // all of them could run out of stack.
  for (const std::size_t levels : {std::size_t{kDepth}, std::size_t{1000000}}) {
    const auto tooDeep = withMembers(wide + ",\"futureKey\":" + nested(levels));
    EXPECT_FALSE(decodeWidgetSnapshot(tooDeep)) << levels;
    EXPECT_FALSE(JSONValue::parse(tooDeep)) << levels;
    // The same nesting without the wide number has to get the same answer.
    EXPECT_FALSE(decodeWidgetSnapshot(withMembers("\"futureKey\":" + nested(levels)))) << levels;
  }
}

TEST(SnapshotDecoder, StringsKeepEmbeddedNulsAndSchemaVersionTwoStillDecodes) {
  JSONValue doc = sampleSnapshot();
  // The length must be given, because the constructor that takes only a pointer stops at the NUL.
  // The name has 13 characters, and the NUL makes 14.
  member(doc, "timeZone") = std::string("Asia/Shanghai\0", 14);
  // The decoder passes the version on without limiting it to 1.
  member(doc, "schemaVersion") = 2;
  const auto snapshot = decode(doc);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->timeZone.size(), 14u);
  EXPECT_EQ(snapshot->schemaVersion, 2);
}

}  // namespace
