/*
 * Exercises the per-mode layout of CalendarGridPositionStore, where buttons in the widget move a
 * stored period through Store::update. A button carries the account, months and zone it was drawn
 * for, plus a token naming the position it was drawn from; update compares these with the snapshot
 * and the stored file before it writes. A month can be moved without a file and is identified by
 * its anchor alone, whereas week and fortnight share one file, must already exist there, and are
 * identified by a revision that changes with each move. The last tests cover the lock that makes
 * reading, checking and writing one step across threads and processes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "platform/foundation/uuid.h"
#include "tests/grid/grid_fixture.h"
#include "tests/support/process.h"
#include "widgets/channel/widget_command_error.h"
#include "widgets/grid/calendar_grid_position_store.h"

namespace {

using namespace plenda;
using namespace plenda::testing;
using Store = CalendarGridPositionStore;
using Mode = CalendarGridMode;
namespace fs = std::filesystem;

// What a button of the per-mode layout carries.
struct Button {
  // The defaults describe a button that fits the snapshot at kNow, so a test has to set just the
  // token, operation and value, plus whatever it wants to break.
  std::string accountKey = kAccountKey;
  std::string viewID = kView;
  Mode mode = Mode::week;
  std::string generationMonth = "2026-01";
  std::string currentMonth = "2026-01";
  std::string timeZone = "Asia/Shanghai";
  // The position the button was drawn from. A month uses the bare anchor, "2026-01-01"; the others
  // use mode, number of days, anchor and revision, as in "week:7:2026-01-12:" followed by the
  // revision.
  std::string sourcePosition;
  std::string operation;
  // For next and previous this is the anchor after the shift, for select the chosen day, and for
  // today it must be empty. The store works out the shift itself and refuses a value that differs.
  std::string value;
};

class GridUpdate : public GridTest {
 protected:
  GridUpdate() : snapshot(gridSnapshot()) {}

  fs::path monthFile() const { return Store::location(kView, Mode::month, kAccountKey, dir()); }
  fs::path weekFile() const { return Store::location(kView, Mode::week, kAccountKey, dir()); }

  // A missing directory is replaced by dir() here, so a test of the container lookup has to call
  // Store::update directly. The result is empty on success and the error's text otherwise.
  std::string run(const Button& b, double now = kNow, std::optional<fs::path> at = std::nullopt) {
    if (!at) at = dir();
    return outcome([&] {
      Store::update(b.accountKey, b.viewID, b.mode, b.generationMonth, b.currentMonth, b.timeZone,
                    b.sourcePosition, b.operation, b.value, snapshot, now, at);
    });
  }
  Button month(const std::string& token, const std::string& operation,
               const std::string& value) const {
    Button b;
    b.mode = Mode::month;
    b.sourcePosition = token;
    b.operation = operation;
    b.value = value;
    return b;
  }
  // Fortnight buttons are built here too, by passing the mode; the token must then begin with
  // "fortnight:14:" to match.
  Button week(const std::string& token, const std::string& operation, const std::string& value,
              Mode mode = Mode::week) const {
    Button b;
    b.mode = mode;
    b.sourcePosition = token;
    b.operation = operation;
    b.value = value;
    return b;
  }

  WidgetSnapshot snapshot;
};

// With no file stored, the current month 2026-01-01 serves as the anchor and so as the token.
// Today on a month deletes the file, which brings that default back, instead of storing a position
// that follows today.
TEST_F(GridUpdate, MonthNavigationFromTheDefaultAnchorWritesAndTodayRemoves) {
  EXPECT_EQ(run(month("2026-01-01", "next", "2026-02-01")), "");
  // The exact bytes are compared: keys in alphabetical order, the time written with ".0", and
  // optional fields without a value left out entirely.
  EXPECT_EQ(readFile(monthFile()), "{\"accountKey\":\"" + kAccountKey +
                                       "\",\"anchor\":\"2026-02-01\",\"currentMonth\":\"2026-01\","
                                       "\"generationMonth\":\"2026-01\","
                                       "\"mode\":\"month\",\"timeZone\":\"Asia/"
                                       "Shanghai\",\"updatedAt\":1768449600000.0,\"viewID\":\"" +
                                       kView + "\"}");
  // The old token no longer matches; the stored anchor is the token now.
  EXPECT_EQ(run(month("2026-01-01", "select", "2026-01-20")), "stale");
  // Selecting a day keeps the anchor, so the token 2026-02-01 stays valid for the next tap.
  EXPECT_EQ(run(month("2026-02-01", "select", "2026-02-10")), "");
  EXPECT_EQ(Store::read(monthFile())->selectedDate, "2026-02-10");
  EXPECT_EQ(Store::position(kView, Mode::month, snapshot, kNow, dir())->anchor, "2026-02-01");

  EXPECT_EQ(run(month("2026-02-01", "today", "x")), "stale");
  EXPECT_TRUE(fs::exists(monthFile()));
  EXPECT_EQ(run(month("2026-02-01", "today", "")), "");
  EXPECT_FALSE(fs::exists(monthFile()));
  // Without a file the token is the default anchor again, and removing
  // nothing succeeds.
  EXPECT_EQ(run(month("2026-01-01", "today", "")), "");
  EXPECT_TRUE(positionFiles().empty());
}

TEST_F(GridUpdate, AMonthFileWithTheOtherLayoutsFieldsIsReadAndLosesThemOnTheNextWrite) {
  auto stored = storedPosition(Mode::month, "2025-12-01");
  stored.followsToday = true;  // ignored for a month position
  store(stored, monthFile());
  // A followed month would read as January at kNow. Getting December back shows that the flag has
  // no effect on a month position.
  EXPECT_EQ(Store::position(kView, Mode::month, snapshot, kNow, dir())->anchor, "2025-12-01");
  EXPECT_EQ(run(month("2025-12-01", "next", "2026-01-01")), "");
  const auto written = Store::read(monthFile());
  EXPECT_FALSE(written->revision);
  EXPECT_FALSE(written->followsToday);
  EXPECT_FALSE(written->configurationAppliedAt);
}

// Unlike a month, a week has no default to start from: without a stored position there is no
// revision to match, so even today is stale and creates nothing.
TEST_F(GridUpdate, WeekPositionsAreOnlyMovedNeverCreated) {
  EXPECT_EQ(run(week("week:7:2026-01-12:initial", "next", "2026-01-19")), "stale");
  EXPECT_EQ(run(week("week:7:2026-01-12:initial", "today", "")), "stale");
  EXPECT_TRUE(positionFiles().empty());

  store(storedPosition(Mode::week, "2026-01-12"), weekFile());
  const std::string token = "week:7:2026-01-12:" + kRevision;
  EXPECT_EQ(run(week(token, "next", "2026-01-19")), "");
  const auto moved = Store::read(weekFile());
  EXPECT_EQ(moved->anchor, "2026-01-19");
  // The fresh revision is what makes buttons drawn from the old position stale, even if a later
  // move returned to the same anchor.
  EXPECT_NE(moved->revision, kRevision);
  EXPECT_TRUE(platform::foundation::isCanonicalUUID(*moved->revision));
  EXPECT_EQ(moved->followsToday, false);
  // This is the stamp storedPosition wrote, 10 s before kNow. A tap renews updatedAt but does not
  // count as applying a configuration.
  EXPECT_EQ(moved->configurationAppliedAt, kNowMs - 10000);
  EXPECT_EQ(moved->updatedAt, kNowMs);
  // A second tap on a button of the old position changes nothing.
  const auto before = readFile(weekFile());
  EXPECT_EQ(run(week(token, "next", "2026-01-19")), "stale");
  EXPECT_EQ(readFile(weekFile()), before);
}

// Today on a week writes the current week with followsToday set, where a month would delete its
// file.
TEST_F(GridUpdate, WeekTodayFollowsTheCurrentWeekOnLaterReads) {
  store(storedPosition(Mode::week, "2026-01-26"), weekFile());
  EXPECT_EQ(run(week("week:7:2026-01-26:" + kRevision, "today", "")), "");
  const auto written = Store::read(weekFile());
  EXPECT_EQ(written->anchor, "2026-01-12");
  EXPECT_EQ(written->followsToday, true);
  EXPECT_FALSE(written->selectedDate);
  // A week later the stored anchor is still valid and is replaced by the
  // current week.
  const auto later = Store::position(kView, Mode::week, snapshot, kNow + 7 * kDay, dir());
  ASSERT_TRUE(later);
  EXPECT_EQ(later->anchor, "2026-01-19");
  // The revision is unchanged because the newer week is computed while reading, without a new
  // write. kNow plus seven days falls in the week of 2026-01-19.
  EXPECT_EQ(later->revision, written->revision);
}

// A week and a fortnight can have the same anchor and revision in the same file, so the stored
// mode has to be compared as well. A fortnight moves by 14 days, from 2026-01-12 to 2026-01-26.
TEST_F(GridUpdate, FortnightsShareTheWeekFileButNotItsPositions) {
  store(storedPosition(Mode::fortnight, "2026-01-12"), weekFile());
  EXPECT_FALSE(Store::position(kView, Mode::week, snapshot, kNow, dir()));
  EXPECT_EQ(run(week("week:7:2026-01-12:" + kRevision, "next", "2026-01-19")), "stale");
  EXPECT_EQ(
      run(week("fortnight:14:2026-01-12:" + kRevision, "next", "2026-01-26", Mode::fortnight)), "");
  EXPECT_EQ(Store::read(weekFile())->anchor, "2026-01-26");
}

TEST_F(GridUpdate, StoredPositionsThatNoLongerFitAreNone) {
  struct Case {
    const char* name;
    Mode mode;
    std::function<void(CalendarGridPosition&)> change;
    double now = kNow;
  };
  // The file is found under the requested view and account, and its contents are then checked
  // again against the request and the snapshot. For a week starting Monday 2026-01-12, the anchor
  // 2026-01-13 is refused as a Tuesday and the selection 2026-01-20 as a day of the following
  // week.
  const Case cases[] = {
      {"another view", Mode::week, [](auto& p) { p.viewID = kRevision; }},
      {"another account", Mode::week, [](auto& p) { p.accountKey = std::string(64, 'b'); }},
      {"another zone", Mode::week, [](auto& p) { p.timeZone = "Asia/Tokyo"; }},
      {"an earlier snapshot month", Mode::week, [](auto& p) { p.generationMonth = "2025-12"; }},
      {"an earlier calendar month", Mode::week, [](auto& p) { p.currentMonth = "2025-12"; }},
      {"written more than 60 s ahead", Mode::week, [](auto& p) { p.updatedAt = kNowMs + 60001; }},
      {"an anchor that is no week start", Mode::week, [](auto& p) { p.anchor = "2026-01-13"; }},
      {"a selection outside the week", Mode::week, [](auto& p) { p.selectedDate = "2026-01-20"; }},
      {"a revision that is no UUID", Mode::week, [](auto& p) { p.revision = "initial"; }},
      {"no followsToday", Mode::week, [](auto& p) { p.followsToday.reset(); }},
      {"no configurationAppliedAt", Mode::week, [](auto& p) { p.configurationAppliedAt.reset(); }},
      {"a negative configurationAppliedAt", Mode::week,
       [](auto& p) { p.configurationAppliedAt = -1; }},
      {"applied more than 60 s ahead", Mode::week,
       [](auto& p) { p.configurationAppliedAt = kNowMs + 60001; }},
      // Following today would replace the anchor, but the stored one must
      // still be covered.
      {"following today from an uncovered week", Mode::week,
       [](auto& p) {
         p.anchor = "2025-11-24";
         p.followsToday = true;
       }},
      {"a month selection outside the snapshot's days", Mode::month,
       [](auto& p) {
         p.anchor = "2025-12-01";
         p.selectedDate = "2025-11-30";
       }},
  };
  for (const auto& c : cases) {
    auto position = storedPosition(c.mode, c.mode == Mode::month ? "2026-01-01" : "2026-01-12");
    c.change(position);
    const auto file = Store::location(kView, c.mode, kAccountKey, dir());
    store(position, file);
    EXPECT_FALSE(Store::position(kView, c.mode, snapshot, c.now, dir())) << c.name;
    fs::remove(file);
  }
  // The boundaries that still pass.
  auto edge = storedPosition(Mode::week, "2026-01-12");
  // Exactly 60000 ms ahead is still allowed for both stamps, and Sunday 2026-01-18 is the last day
  // that can be selected in this week.
  edge.updatedAt = kNowMs + 60000;
  edge.configurationAppliedAt = kNowMs + 60000;
  edge.selectedDate = "2026-01-18";
  // View ids are compared without regard to case: the stored id in capitals matches a request for
  // kView, and a request in capitals finds the file stored under kView's path.
  std::string upper = kView;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  edge.viewID = upper;
  store(edge, weekFile());
  EXPECT_TRUE(Store::position(kView, Mode::week, snapshot, kNow, dir()));
  EXPECT_TRUE(Store::position(upper, Mode::week, snapshot, kNow, dir()));
}

// Checks on the view id, account, zone and snapshot give "unavailable" and come before those on
// months, operation, token and value, which give "stale". The cases with two faults show this
// order: an unknown account with the operation "jump" is "unavailable".
TEST_F(GridUpdate, WhichErrorWinsWhenSeveralChecksFail) {
  store(storedPosition(Mode::week, "2026-01-12"), weekFile());
  const std::string token = "week:7:2026-01-12:" + kRevision;
  struct Case {
    const char* name;
    std::function<void(Button&)> change;
    std::string expected;
    bool unusableSnapshot = false;
  };
  // Operation names must match exactly, so "Next" and "prev" are refused. The value is checked
  // against the store's own result: next from 2026-01-12 must say 2026-01-19, and 2026-01-26 is
  // stale even with the right token.
  const Case cases[] = {
      {"a view id that is no UUID, with a stale month",
       [](Button& b) {
         b.viewID = "view";
         b.generationMonth = "2025-12";
       },
       "unavailable"},
      {"another account, with an unknown operation",
       [](Button& b) {
         b.accountKey = std::string(64, 'b');
         b.operation = "jump";
       },
       "unavailable"},
      {"another zone", [](Button& b) { b.timeZone = "Asia/Tokyo"; }, "unavailable"},
      {"an unusable snapshot", [](Button&) {}, "unavailable", true},
      {"a stale snapshot month, with a wrong token",
       [](Button& b) {
         b.generationMonth = "2025-12";
         b.sourcePosition = "week:7:2026-01-12:initial";
       },
       "stale"},
      {"a stale calendar month", [](Button& b) { b.currentMonth = "2025-12"; }, "stale"},
      {"an operation in capitals", [](Button& b) { b.operation = "Next"; }, "stale"},
      {"an abbreviated operation", [](Button& b) { b.operation = "prev"; }, "stale"},
      {"an empty operation", [](Button& b) { b.operation = ""; }, "stale"},
      {"a token of the month layout", [](Button& b) { b.sourcePosition = "2026-01-12"; }, "stale"},
      {"a value that is not the shifted anchor", [](Button& b) { b.value = "2026-01-26"; },
       "stale"},
      {"select of a day outside the week",
       [](Button& b) {
         b.operation = "select";
         b.value = "2026-01-19";
       },
       "stale"},
      {"previous, which is still covered",
       [](Button& b) {
         b.operation = "previous";
         b.value = "2026-01-05";
       },
       ""},
  };
  for (const auto& c : cases) {
    // Written again for each case, because a successful one moves the position and replaces the
    // revision that the token names.
    store(storedPosition(Mode::week, "2026-01-12"), weekFile());
    const auto before = readFile(weekFile());
    auto b = week(token, "next", "2026-01-19");
    c.change(b);
    const auto saved = snapshot;
    // run passes the member snapshot, so the change is made in place and undone right after the
    // call, before the next case uses it.
    if (c.unusableSnapshot) snapshot.accountKey[0] = 'A';
    EXPECT_EQ(run(b), c.expected) << c.name;
    snapshot = saved;
    if (!c.expected.empty()) {
      EXPECT_EQ(readFile(weekFile()), before) << c.name;
    }
  }
}

TEST_F(GridUpdate, SelectionsAndShiftsAtTheEdgesOfTheDays) {
  // The first covered week: nothing before it.
  store(storedPosition(Mode::week, "2025-12-01"), weekFile());
  const auto before = readFile(weekFile());
  // The value is the correct shift by seven days, but the week of 2025-11-24 lies before the
  // covered days, so coverage alone refuses it.
  EXPECT_EQ(run(week("week:7:2025-12-01:" + kRevision, "previous", "2025-11-24")), "stale");
  EXPECT_EQ(readFile(weekFile()), before);

  // A month frame shows days of the months around it; only the snapshot's
  // days can be selected, and only visible ones.
  store(storedPosition(Mode::month, "2025-12-01"), monthFile());
  EXPECT_EQ(run(month("2025-12-01", "select", "2025-11-30")),
            "stale");  // in the frame, not a snapshot day
  EXPECT_EQ(run(month("2025-12-01", "select", "2026-02-10")),
            "stale");  // a snapshot day outside the frame
  // The selected day may belong to a neighbouring month, as long as the frame shows it and the
  // snapshot contains it.
  EXPECT_EQ(run(month("2025-12-01", "select", "2026-01-04")), "");  // in the frame's last row
  EXPECT_EQ(Store::read(monthFile())->selectedDate, "2026-01-04");
}

TEST_F(GridUpdate, TheContainerIsLookedUpAfterTheChecksAndItsErrorPassesThrough) {
  ScopedMainBundle noGroup(std::nullopt, "plenda");
  auto stale = month("2026-01-01", "next", "2026-02-01");
  stale.currentMonth = "2025-12";
  // Leaves out the directory argument, so the store has to find the container itself, which fails
  // under the bundle set above.
  const auto noContainer = [&](const Button& b) {
    return outcome([&] {
      Store::update(b.accountKey, b.viewID, b.mode, b.generationMonth, b.currentMonth, b.timeZone,
                    b.sourcePosition, b.operation, b.value, snapshot, kNow);
    });
  };
  // The outdated month is reported although the container is missing too, so the button is checked
  // first.
  EXPECT_EQ(noContainer(stale), "stale");
  EXPECT_EQ(noContainer(month("2026-01-01", "next", "2026-02-01")),
            WidgetCommandError::kUnavailableText);
  // Reading differs from updating here: without a container it gives no position instead of an
  // error.
  EXPECT_FALSE(Store::position(kView, Mode::month, snapshot, kNow));
}

TEST_F(GridUpdate, AMonthPositionThatCannotBeRemovedReportsTheError) {
  // The folder cannot be read as a position, so the default anchor 2026-01-01 is still the valid
  // token and the tap gets as far as the removal.
  fs::create_directories(monthFile());  // a folder where the file would be
  const auto result = run(month("2026-01-01", "today", ""));
  EXPECT_NE(result, "");
  EXPECT_NE(result, "stale");
  // fs::remove would delete an empty folder without complaint. The store's removal must fail on a
  // folder and leave it in place.
  EXPECT_TRUE(fs::is_directory(monthFile()));
}

// All eight taps carry the same revision. The first to get the lock replaces it, and the other
// seven then read a revision that no longer matches. If the file were read before the lock was
// taken, several taps could pass the check.
TEST_F(GridUpdate, ConcurrentTapsOnOneWeekPositionApplyExactlyOneMove) {
  store(storedPosition(Mode::week, "2026-01-12"), weekFile());
  const std::string token = "week:7:2026-01-12:" + kRevision;
  std::atomic<int> applied{0};
  std::atomic<int> stale{0};
  std::vector<std::thread> taps;
  for (int i = 0; i < 8; ++i) {
    taps.emplace_back([&] {
      const auto result = run(week(token, "next", "2026-01-19"));
      if (result.empty()) ++applied;
      if (result == "stale") ++stale;
    });
  }
  for (auto& tap : taps) tap.join();
  EXPECT_EQ(applied.load(), 1);
  EXPECT_EQ(stale.load(), 7);
  EXPECT_EQ(Store::read(weekFile())->anchor, "2026-01-19");
}

TEST_F(GridUpdate, AnotherProcessHoldingTheLockFileHoldsTheUpdateBack) {
  store(storedPosition(Mode::week, "2026-01-12"), weekFile());
  // Another open file description, as another process has: its flock
  // excludes ours.
  const int other =
      ::open((dir() / Store::kWeekLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  // Fatal assertions stay ahead of the thread's start. One that returned while the thread was
  // still joinable would destroy it and end the process through std::terminate.
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  std::atomic<bool> done{false};
  std::string result = "not run";
  std::thread tap([&] {
    result = run(week("week:7:2026-01-12:" + kRevision, "next", "2026-01-19"));
    // Set after result, so done means that the update has returned. The string itself is read only
    // after the join.
    done = true;
  });
  // Gives the tap time to reach the lock; without the lock it would normally have finished by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(done.load());
  // Reading the file does not wait for the lock. If it did, this line would hang, because the lock
  // is released only afterwards.
  EXPECT_EQ(Store::read(weekFile())->anchor, "2026-01-12");
  ::close(other);
  // Closing the descriptor released the flock, so the waiting tap can go on and the join returns.
  // Its token is still valid because nothing moved in the meantime.
  tap.join();
  EXPECT_EQ(result, "");
  EXPECT_EQ(Store::read(weekFile())->anchor, "2026-01-19");
}

TEST_F(GridUpdate, ALockThatAnotherProcessKeepsEndsTheTapAsAFailedWriteWithinItsBudget) {
  store(storedPosition(Mode::week, "2026-01-12"), weekFile());
  const auto before = readFile(weekFile());
  const ForeignFileLock stopped(dir() / Store::kWeekLockFile);
  const auto button = week("week:7:2026-01-12:" + kRevision, "next", "2026-01-19");
  // Called directly because run has no parameter for the context, through which the wait gets its
  // clock and its cancellation.
  EXPECT_EQ(outcome([&] {
              Store::update(button.accountKey, button.viewID, button.mode, button.generationMonth,
                            button.currentMonth, button.timeZone, button.sourcePosition,
                            button.operation, button.value, snapshot, kNow, dir(), context);
            }),
            WidgetCommandError::kWriteFailedText);
  // The waiting time is counted on the fixture's fake clock, so the test can demand that it equals
  // the budget exactly and need not sit through it.
  EXPECT_EQ(clock.elapsed(), platform::foundation::ProcessLock::kFileLockBudgetNanoseconds);
  EXPECT_EQ(readFile(weekFile()), before);

  // A signal (the task's cancellation) ends the wait at once.
  clock.afterSleep = [&](FakeTaskClock&) { context.cancellation.cancel(); };
  // Cancellation is triggered after a sleep of the fake clock, while the lock is still held
  // elsewhere. It surfaces as its own exception, not as the write error that a used-up budget
  // gives.
  EXPECT_THROW(Store::update(button.accountKey, button.viewID, button.mode, button.generationMonth,
                             button.currentMonth, button.timeZone, button.sourcePosition,
                             button.operation, button.value, snapshot, kNow, dir(), context),
               platform::foundation::CancellationError);
  EXPECT_EQ(readFile(weekFile()), before);
}

// Opening a dangling link with O_CREAT normally creates its target. The absent target shows that
// the link was not followed, and the unchanged position file shows that the store does not go on
// without a lock.
TEST_F(GridUpdate, ALockFileThatIsALinkIsRefusedAndNothingIsWritten) {
  store(storedPosition(Mode::week, "2026-01-12"), weekFile());
  TemporaryDirectory elsewhere;
  fs::create_symlink(elsewhere / "target", dir() / Store::kWeekLockFile);
  const auto before = readFile(weekFile());
  EXPECT_EQ(run(week("week:7:2026-01-12:" + kRevision, "next", "2026-01-19")),
            WidgetCommandError::kWriteFailedText);
  EXPECT_EQ(readFile(weekFile()), before);
  EXPECT_FALSE(fs::exists(elsewhere / "target"));
}

}  // namespace
