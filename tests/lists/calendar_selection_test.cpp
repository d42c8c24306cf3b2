/*
 * Tests how a date picked in a calendar widget is read back from its file and when it still
 * counts. Three layers are covered: calendarStateUsable judges the snapshot, readCalendarStateFile
 * accepts or refuses a file, and CalendarSelectionStore compares the record with the view,
 * account, zone and month. The last test runs them together through calendarTimeline. Instants are
 * passed in seconds, while the fields in snapshots and records hold milliseconds, so values are
 * multiplied by 1000 on the way in.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "tests/lists/lists_fixture.h"
#include "tests/support/temporary_directory.h"
#include "widgets/lists/calendar_provider.h"
#include "widgets/lists/calendar_selection_store.h"
#include "widgets/lists/calendar_state.h"

namespace {

using namespace plenda;
using namespace plenda::testing;
namespace fs = std::filesystem;

const std::string kView = "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab";
const std::string kOtherView = "0c1d2e3f-4a5b-4c6d-8e9f-a0b1c2d3e4f5";

// A record that passes all checks at kNow for a listed date in the current month: it was written 5
// seconds earlier. The tests below spoil one thing at a time.
JSONValue selectionJSON(const std::string& date, const std::string& month) {
  return JSONValue::Object{
      {"viewID", kView}, {"accountKey", kAccountKey},   {"timeZone", "Asia/Shanghai"}, {"month", month},
      {"date", date},    {"updatedAt", kNowMs - 5000.0}};
}

TEST(CalendarStateUsable, ChecksTheSnapshotAgainstTheCallersInstant) {
  ScopedEnvironment environment;
  // The snapshot's zone is compared with the local one, so TZ has to be set for the base case to
  // be usable.
  environment.set("TZ", "Asia/Shanghai");
  const auto base = decodeSnapshot(sampleSnapshot());
  EXPECT_TRUE(calendarStateUsable(base, kNow));
  struct Case {
    const char* name;
    // A lambda without captures converts to a plain function pointer, which keeps the table
    // simple.
    void (*change)(WidgetSnapshot&);
    bool usable;
  };
  // The two time limits differ at the edge. A generatedAt exactly 60000 ms ahead is still accepted
  // and 60001 is not, while a validUntil equal to now has already run out. NaN and infinity are
  // refused. The account key must have 64 characters, with no upper-case letter.
  const Case cases[] = {
      {"locked", [](WidgetSnapshot& s) { s.privacyState = "locked"; }, false},
      {"upper-case account", [](WidgetSnapshot& s) { s.accountKey[10] = 'A'; }, false},
      {"63 characters", [](WidgetSnapshot& s) { s.accountKey.pop_back(); }, false},
      {"65 characters", [](WidgetSnapshot& s) { s.accountKey.push_back('a'); }, false},
      {"another zone", [](WidgetSnapshot& s) { s.timeZone = "Asia/Tokyo"; }, false},
      {"generated 60 s ahead", [](WidgetSnapshot& s) { s.generatedAt = kNowMs + 60000; }, true},
      {"generated 60.001 s ahead", [](WidgetSnapshot& s) { s.generatedAt = kNowMs + 60001; }, false},
      {"generated at NaN", [](WidgetSnapshot& s) { s.generatedAt = std::nan(""); }, false},
      {"valid until infinity", [](WidgetSnapshot& s) { s.validUntil = std::numeric_limits<double>::infinity(); },
       false},
      {"valid until now", [](WidgetSnapshot& s) { s.validUntil = kNowMs; }, false},
      {"valid until 1 ms after now", [](WidgetSnapshot& s) { s.validUntil = kNowMs + 1; }, true},
  };
  for (const auto& c : cases) {
    // A fresh copy, so that a change does not carry over to the next case.
    auto snapshot = base;
    c.change(snapshot);
    EXPECT_EQ(calendarStateUsable(snapshot, kNow), c.usable) << c.name;
  }
}

TEST(ReadCalendarStateFile, AcceptsOnlySmallRegularFilesThatDecode) {
  TemporaryDirectory dir;
  const auto valid = dumpJSON(selectionJSON("2026-01-16", "2026-01"));
  const auto read = [](const fs::path& path) { return readCalendarStateFile<CalendarDateSelection>(path); };

  writeFile(dir / "valid.json", valid);
  EXPECT_EQ(read(dir / "valid.json")->date, "2026-01-16");
  // Trailing spaces are legal in JSON, so the padded files differ from the valid one only in size:
  // 4096 bytes is the last size accepted.
  writeFile(dir / "4096.json", valid + std::string(4096 - valid.size(), ' '));
  EXPECT_TRUE(read(dir / "4096.json"));
  writeFile(dir / "4097.json", valid + std::string(4097 - valid.size(), ' '));
  EXPECT_FALSE(read(dir / "4097.json"));
  writeFile(dir / "empty.json", "");
  EXPECT_FALSE(read(dir / "empty.json"));
  // The link leads to a file that reads well, so the refusal is due to the link itself.
  fs::create_symlink(dir / "valid.json", dir / "link.json");
  EXPECT_FALSE(read(dir / "link.json"));
  // A plain open of a FIFO for reading blocks until a writer appears, which would hang the test
  // here.
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  EXPECT_FALSE(read(dir / "fifo.json"));  // and does not wait for a writer
  fs::create_directory(dir / "folder.json");
  EXPECT_FALSE(read(dir / "folder.json"));
  EXPECT_FALSE(read(dir / "missing.json"));

  auto extra = selectionJSON("2026-01-16", "2026-01");
  // Unknown keys are ignored, while the loop below shows that a missing key refuses the whole
  // record.
  member(extra, "note") = "kept apart";
  member(extra, "updatedAt") = 1768449600000;  // an integer is a number too
  writeFile(dir / "extra.json", dumpJSON(extra));
  EXPECT_EQ(read(dir / "extra.json")->updatedAt, 1768449600000.0);
  for (const char* key : {"updatedAt", "viewID", "month"}) {
    auto missing = selectionJSON("2026-01-16", "2026-01");
    missing.object()->erase(key);
    writeFile(dir / "missing-key.json", dumpJSON(missing));
    EXPECT_FALSE(read(dir / "missing-key.json")) << key;
  }
  auto wrongType = selectionJSON("2026-01-16", "2026-01");
  // The right number inside a string is still the wrong type.
  member(wrongType, "updatedAt") = "1768449600000";
  writeFile(dir / "wrong.json", dumpJSON(wrongType));
  EXPECT_FALSE(read(dir / "wrong.json"));
  writeFile(dir / "null.json", "null");
  EXPECT_FALSE(read(dir / "null.json"));
}

TEST(ReadCalendarStateFile, AWideWholeNumberIsANumberAsInSnapshots) {
  TemporaryDirectory dir;
  std::string text = dumpJSON(selectionJSON("2026-01-16", "2026-01"));
  const std::string key = "\"updatedAt\":";
  const auto at = text.find(key) + key.size();
  // The digits are swapped in the text, because 1e23 is beyond the range of a 64-bit integer. The
  // value ends at the next comma or brace, so this works wherever the key stands in the object.
  text.replace(at, text.find_first_of(",}", at) - at, "100000000000000000000000");
  writeFile(dir / "wide.json", text);
  const auto read = readCalendarStateFile<CalendarDateSelection>(dir / "wide.json");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->updatedAt, 1e23);
}

class SelectedDate : public ListsTest {
 protected:
  // The decoded snapshot is kept for the calls, and the same JSON goes into the fixture's
  // container.
  SelectedDate() : snapshot(decodeSnapshot(sampleSnapshot())) { write(sampleSnapshot()); }

  fs::path file(const std::string& view = kView) const {
    return CalendarSelectionStore::location(view, kAccountKey, container.container());
  }
  void store(const JSONValue& record, const std::string& view = kView) const {
    // The folder for selections may not exist before the first record is stored.
    fs::create_directories(file(view).parent_path());
    writeFile(file(view), dumpJSON(record));
  }
  std::optional<std::string> selected(const std::string& view = kView, double now = kNow) const {
    // No container is passed, so the store finds it by itself. It has to be the one file() uses,
    // or no stored record would be found.
    return CalendarSelectionStore::selectedDate(view, snapshot, now);
  }

  WidgetSnapshot snapshot;
};

TEST_F(SelectedDate, FilesAreNamedByTheLowerCaseViewAndTheAccount) {
  const auto name = file(kView).filename().string();
  EXPECT_EQ(name.size(), 64u + 5u);
  EXPECT_EQ(file(kView).parent_path(), container.container() / "calendar-selections");
  // The view id is lowered before the name is made, so both spellings lead to one file.
  EXPECT_EQ(file("4F9A1C2E-0B7D-4E11-9C3A-5D6E7F8091AB"), file(kView));
  // Another account gets another file, so the two cannot overwrite each other's selection.
  EXPECT_NE(CalendarSelectionStore::location(kView, std::string(64, 'b'), container.container()), file(kView));
}

TEST_F(SelectedDate, IsHonouredForTheSameViewAccountZoneAndMonth) {
  store(selectionJSON("2026-01-16", "2026-01"));
  EXPECT_EQ(selected(), "2026-01-16");
  EXPECT_EQ(selected("4F9A1C2E-0B7D-4E11-9C3A-5D6E7F8091AB"), "2026-01-16");
  EXPECT_EQ(CalendarSelectionStore::selectedDate(kView, snapshot, kNow, container.container()), "2026-01-16");

  // The date differs from the first record, so the result shows that this record was read. Its
  // upper-case view id still matches the lower-case one asked for.
  auto upperRecord = selectionJSON("2026-01-15", "2026-01");
  member(upperRecord, "viewID") = "4F9A1C2E-0B7D-4E11-9C3A-5D6E7F8091AB";
  store(upperRecord);
  EXPECT_EQ(selected(), "2026-01-15");
}

TEST_F(SelectedDate, IsDroppedForAnythingForeignOrStale) {
  struct Case {
    const char* name;
    void (*change)(JSONValue&);
  };
  // Each record is stored in the file that kView looks up, so it is found and then dropped for its
  // content.
  const Case cases[] = {
      {"another view's record", [](JSONValue& r) { member(r, "viewID") = kOtherView; }},
      {"another account", [](JSONValue& r) { member(r, "accountKey") = std::string(64, 'b'); }},
      {"another zone", [](JSONValue& r) { member(r, "timeZone") = "Asia/Tokyo"; }},
      {"last month",
       [](JSONValue& r) {
         // Month and date move together, so the record agrees with itself and is wrong only
         // against the snapshot and the current time.
         member(r, "month") = "2025-12";
         member(r, "date") = "2025-12-31";
       }},
      {"written 60.001 s ahead", [](JSONValue& r) { member(r, "updatedAt") = kNowMs + 60001.0; }},
      {"a 32nd of January", [](JSONValue& r) { member(r, "date") = "2026-01-32"; }},
      {"a one-digit day", [](JSONValue& r) { member(r, "date") = "2026-01-6"; }},
      {"a day the snapshot does not list", [](JSONValue& r) { member(r, "date") = "2026-01-20"; }},
      {"a date outside its month", [](JSONValue& r) { member(r, "month") = "2026-02"; }},
  };
  for (const auto& c : cases) {
    auto record = selectionJSON("2026-01-16", "2026-01");
    c.change(record);
    store(record);
    EXPECT_FALSE(selected()) << c.name;
    EXPECT_TRUE(fs::exists(file())) << c.name;  // nothing is removed
  }
  // Exactly 60 seconds ahead is still accepted, the same limit as for a snapshot's generatedAt.
  auto edge = selectionJSON("2026-01-16", "2026-01");
  member(edge, "updatedAt") = kNowMs + 60000.0;
  store(edge);
  EXPECT_EQ(selected(), "2026-01-16");
}

TEST_F(SelectedDate, NeedsAValidViewAndAUsableSnapshotBeforeAnyFileIsRead) {
  store(selectionJSON("2026-01-16", "2026-01"));
  // A file stored under an id that is no UUID is never looked at.
  store(selectionJSON("2026-01-16", "2026-01"), "not-a-view");
  EXPECT_FALSE(selected("not-a-view"));
  // The key has the right length, 63 + 1 characters, but its upper-case letter makes the snapshot
  // unusable.
  snapshot.accountKey = std::string(63, 'a') + "A";
  EXPECT_FALSE(selected());
}

TEST_F(SelectedDate, AFebruary30thNeverCounts) {
  auto json = sampleSnapshot();
  // The snapshot lists the 30th itself, so being listed is not enough: the date must also exist.
  member(json, "days") = JSONValue::Array{sampleDay("2026-02-27"), sampleDay("2026-02-30"), sampleDay("2026-03-02")};
  snapshot = decodeSnapshot(json);
  EXPECT_FALSE(CalendarSelectionStore::validDate("2026-02-30", "2026-02", snapshot));
  EXPECT_TRUE(CalendarSelectionStore::validDate("2026-02-27", "2026-02", snapshot));
  // The day is real and listed, but lies in another month than the one given.
  EXPECT_FALSE(CalendarSelectionStore::validDate("2026-02-27", "2026-03", snapshot));
  // Here and in the next line the month is a prefix of the date, so comparing the two would pass;
  // the form of the date has to be checked as well. Full-width digits do not count as digits.
  EXPECT_FALSE(CalendarSelectionStore::validDate("2026-2-27", "2026-2-", snapshot));
  EXPECT_FALSE(CalendarSelectionStore::validDate("２０２６-02-27", "２０２", snapshot));
}

TEST_F(SelectedDate, EachTimelineEntryJudgesTheSelectionAtItsOwnDate) {
  const auto calendar = platform::foundation::Calendar::gregorian("Asia/Shanghai");
  // Noon on the last day of January, so that the next midnight starts a new month.
  const double now = *calendar.date(2026, 1, 31, 12);
  auto json = sampleSnapshot();
  member(json, "generatedAt") = now * 1000.0;
  // Valid until noon on 2 February, so the snapshot is still usable at the entry for 1 February.
  member(json, "validUntil") = (now + 2 * 86400.0) * 1000.0;
  // The picked 20 January stays listed, so it can only be dropped for its month.
  member(json, "days") = JSONValue::Array{sampleDay("2026-01-20"), sampleDay("2026-01-31"), sampleDay("2026-02-01")};
  auto record = selectionJSON("2026-01-20", "2026-01");
  member(record, "updatedAt") = now * 1000.0 - 1000.0;
  store(record);

  const auto timeline = calendarTimeline(decodeSnapshot(json), kView, now);
  ASSERT_EQ(timeline.entries.size(), 3u);
  EXPECT_EQ(timeline.entries[0].selectedCalendarDateKey, "2026-01-20");
  // The second entry falls on midnight of 1 February, where a selection made for "2026-01" no
  // longer counts, though it was read from the same file as for the first.
  EXPECT_EQ(timeline.entries[1].date, *calendar.date(2026, 2, 1));
  EXPECT_FALSE(timeline.entries[1].selectedCalendarDateKey);
  EXPECT_FALSE(timeline.entries[2].selectedCalendarDateKey);
  // The view id stays on the entries even where the selection is gone.
  for (const auto& entry : timeline.entries) EXPECT_EQ(entry.calendarViewID, kView);
}

}  // namespace
