/*
 * Runs the intent behind a calendar day button against a snapshot file in a test container and
 * checks what ends up on disk. The button's account, view, zone, month and date are compared with
 * that snapshot and the clock; a mismatch gives one of two messages and leaves the stored
 * selection as it was. When all agree, another day is written to the selection file, and today
 * deletes that file. Snapshot, clock and container come from the fixture, so a test must write its
 * snapshot and move the clock before it runs a button.
 */
#include "widgets/lists/select_calendar_date_intent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "tests/lists/lists_fixture.h"
#include "tests/support/temporary_directory.h"
#include "widgets/channel/widget_command_error.h"
#include "widgets/lists/calendar_selection_store.h"

namespace {

using namespace plenda;
using namespace plenda::testing;
namespace fs = std::filesystem;

const std::string kView = "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab";

// The defaults match the sample snapshot, so a test overrides just the value that should be wrong.
SelectCalendarDateIntent button(const std::string& date, const std::string& month = "2026-01",
                                const std::string& view = kView, const std::string& account = kAccountKey,
                                const std::string& zone = "Asia/Shanghai") {
  SelectCalendarDateIntent intent;
  intent.accountKey.set(account);
  intent.viewID.set(view);
  intent.date.set(date);
  intent.month.set(month);
  intent.timeZone.set(zone);
  return intent;
}

class SelectCalendarDate : public ListsTest {
 protected:
  SelectCalendarDate() { write(sampleSnapshot()); }

  fs::path file() const { return CalendarSelectionStore::location(kView, kAccountKey, container.container()); }

  // The message a run fails with, or "" when it succeeds.
  std::string run(const SelectCalendarDateIntent& intent) {
    // Other exception types pass through to the test, so the tests for file system failures call
    // perform directly and check the type.
    try {
      intent.perform(context);
    } catch (const platform::foundation::LocalizedError& error) {
      return error.description();
    }
    return "";
  }

  static constexpr const char* kUnavailable = "请打开 Plenda清单并解锁后重试。";
  static constexpr const char* kStale = "日历已更新，请在当前月份重新选择日期。";
};

TEST_F(SelectCalendarDate, StoresAnotherDayAndFindsItAgain) {
  clock.advance(500'000);  // half a millisecond: the fraction is kept
  // The view id is given in upper case but is found under the lower-case kView, in both the path
  // and the stored viewID. Without that folding one view could own two files.
  EXPECT_EQ(run(button("2026-01-16", "2026-01", "4F9A1C2E-0B7D-4E11-9C3A-5D6E7F8091AB")), "");
  const auto stored = readFile(file());
  EXPECT_EQ(stored, "{\"accountKey\":\"" + kAccountKey +
                        "\",\"date\":\"2026-01-16\",\"month\":\"2026-01\",\"timeZone\":\"Asia/Shanghai\","
                        "\"updatedAt\":1768449600000.5,\"viewID\":\"" +
                        kView + "\"}");
  // The equality also demands that group and others have no rights at all: the file must be 0600.
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(CalendarSelectionStore::selectedDate(kView, decodeSnapshot(sampleSnapshot()), kNow + 1), "2026-01-16");

  // A day of the month before today is a day like any other.
  auto json = sampleSnapshot();
  // The earlier day has to be listed, or the button would be stale. Today stays in the list next
  // to it.
  member(json, "days") = JSONValue::Array{sampleDay("2026-01-02"), sampleDay("2026-01-15")};
  write(json);
  EXPECT_EQ(run(button("2026-01-02")), "");
  EXPECT_EQ(CalendarSelectionStore::read(file())->date, "2026-01-02");
}

TEST_F(SelectCalendarDate, TodayRemovesTheSelection) {
  // Choosing today first must not create the folder either, since today is stored as the absence
  // of a file.
  EXPECT_EQ(run(button("2026-01-15")), "");  // nothing stored: nothing to do
  EXPECT_FALSE(fs::exists(file().parent_path()));
  ASSERT_EQ(run(button("2026-01-16")), "");
  ASSERT_TRUE(fs::exists(file()));
  EXPECT_EQ(run(button("2026-01-15")), "");
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_TRUE(fs::exists(file().parent_path()));
}

TEST_F(SelectCalendarDate, ButtonsOfAnotherStateChangeNothing) {
  ASSERT_EQ(run(button("2026-01-16")), "");
  // The stored text is the reference for each case: a deleted file or another date in it would
  // both differ.
  const auto before = readFile(file());
  const std::string other(64, 'b');
  struct Case {
    const char* name;
    SelectCalendarDateIntent intent;
    const char* message;
  };
  // A wrong view, account or zone means the button belongs to another state and gives
  // kUnavailable. A wrong month or day within the right state gives kStale, which asks for a new
  // choice.
  const Case cases[] = {
      {"a view id that is no UUID", button("2026-01-16", "2026-01", "view"), kUnavailable},
      {"another account", button("2026-01-16", "2026-01", kView, other), kUnavailable},
      {"an account in upper case", button("2026-01-16", "2026-01", kView, std::string(64, 'A')), kUnavailable},
      {"another zone", button("2026-01-16", "2026-01", kView, kAccountKey, "Asia/Tokyo"), kUnavailable},
      {"drawn last month", button("2025-12-31", "2025-12"), kStale},
      {"a day the snapshot does not list", button("2026-01-20"), kStale},
      {"a day outside the button's month", button("2026-02-16"), kStale},
      {"a loose date key", button("2026-1-16"), kStale},
      // The checks run in order: an unusable button wins over a stale date.
      {"invalid view and stale month", button("2025-12-31", "2025-12", "view"), kUnavailable},
      {"foreign account and stale month", button("2025-12-31", "2025-12", kView, other), kUnavailable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.intent), c.message) << c.name;
    EXPECT_EQ(readFile(file()), before) << c.name;
  }
}

TEST_F(SelectCalendarDate, AnUnusableSnapshotMakesEveryButtonUnavailable) {
  struct Case {
    const char* name;
    void (*change)(JSONValue&);
  };
  // With validUntil equal to the current time the snapshot has already run out, so the end itself
  // does not count as valid.
  const Case cases[] = {
      {"locked", [](JSONValue& s) { member(s, "privacyState") = "locked"; }},
      {"signed out", [](JSONValue& s) { member(s, "accountKey") = ""; }},
      {"no longer valid", [](JSONValue& s) { member(s, "validUntil") = kNowMs; }},
      {"an account key the state files cannot carry",
       [](JSONValue& s) { member(s, "accountKey") = std::string(63, 'a'); }},
  };
  for (const auto& c : cases) {
    auto json = sampleSnapshot();
    c.change(json);
    write(json);
    // The button carries the changed snapshot's own account key, so the refusal cannot come from a
    // mere mismatch between the two.
    EXPECT_EQ(run(button("2026-01-16", "2026-01", kView, *json.find("accountKey")->string())), kUnavailable) << c.name;
  }
  fs::remove(container.container() / "snapshot.json");
  EXPECT_EQ(run(button("2026-01-16")), kUnavailable);
  EXPECT_FALSE(fs::exists(file().parent_path()));
}

TEST_F(SelectCalendarDate, AButtonDrawnBeforeMidnightOfAMonthEndIsStaleAfterIt) {
  const auto calendar = platform::foundation::Calendar::gregorian("Asia/Shanghai");
  // Thirty seconds into 1 February in Shanghai. The snapshot was generated a minute earlier, still
  // in January, and stays valid for another day, so only the month has moved on.
  const double now = *calendar.date(2026, 2, 1, 0, 0, 30);
  auto json = sampleSnapshot();
  member(json, "generatedAt") = now * 1000.0 - 60000.0;
  member(json, "validUntil") = now * 1000.0 + 86400000.0;
  // 31 January is still listed, so the missing-day check cannot be what rejects the old button.
  member(json, "days") = JSONValue::Array{sampleDay("2026-01-31"), sampleDay("2026-02-01")};
  write(json);
  // The clock counts nanoseconds and starts at kNow, hence the difference in seconds times 1e9.
  clock.advance(static_cast<std::uint64_t>((now - kNow) * 1e9));
  EXPECT_EQ(run(button("2026-01-31", "2026-01")), kStale);
  EXPECT_EQ(run(button("2026-02-01", "2026-02")), "");  // today: nothing to remove
}

TEST_F(SelectCalendarDate, TodayThatTheSnapshotDoesNotListIsStale) {
  auto json = sampleSnapshot();
  // Today would only remove a selection, yet it must be listed like other days before anything is
  // touched.
  member(json, "days") = JSONValue::Array{sampleDay("2026-01-16")};
  write(json);
  EXPECT_EQ(run(button("2026-01-15")), kStale);
}

TEST_F(SelectCalendarDate, RemovesOnlyAFileAndReportsWhatItCannotDo) {
  // A folder where the selection should be stays, with what it holds.
  fs::create_directories(file() / "inside");
  // Today takes the removal path, which meets a folder instead of a file. The error must surface,
  // and a recursive delete would lose the folder's content.
  EXPECT_THROW(button("2026-01-15").perform(context), std::system_error);
  EXPECT_TRUE(fs::exists(file() / "inside"));
  fs::remove_all(container.container() / "calendar-selections");

  // A write that cannot happen is the command channel's write failure.
  writeFile(container.container() / "calendar-selections", "not a folder");
  try {
    button("2026-01-16").perform(context);
    FAIL() << "the write should fail";
  } catch (const WidgetCommandError& error) {
    EXPECT_EQ(error.errorCase(), WidgetCommandError::Case::writeFailed);
  }
}

}  // namespace
