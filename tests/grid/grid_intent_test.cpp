/*
 * Runs the navigation intent against stored positions and checks both what the user is told and
 * what is left on disk. The fixture stores one unified week position for the large family, and Tap
 * holds the parameters of a button that matches it. Tests change some of these, run the intent
 * through perform and read the position file again. Two kinds of refusal matter: an outdated
 * button ends quietly and leaves the file alone, while other failures come back as a message.
 */
#include "widgets/grid/set_calendar_grid_position_intent.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/intents/action_intent.h"
#include "tests/grid/grid_fixture.h"
#include "tests/support/process.h"
#include "widgets/channel/widget_command_error.h"
#include "widgets/grid/calendar_grid_position_store.h"

namespace {

using namespace plenda;
using namespace plenda::testing;
using platform::widgetkit::WidgetFamily;
using Store = CalendarGridPositionStore;
using Mode = CalendarGridMode;
namespace fs = std::filesystem;

// Matches the position that the fixture stores, in family, mode, anchor and revision. If one of
// them is changed on one side alone, the default Tap becomes stale.
const std::string kLargeWeek = "unified-v2:large:week:2026-01-12:" + kRevision;

// The defaults form a valid step from the week of 12 January to that of 19 January, so a test
// states just the fields in which its button differs.
struct Tap {
  std::string accountKey = kAccountKey;
  std::string viewID = kView;
  std::string mode = "week";
  std::string generationMonth = "2026-01";
  std::string currentMonth = "2026-01";
  std::string timeZone = "Asia/Shanghai";
  std::string sourcePosition = kLargeWeek;
  std::string operation = "next";
  std::string value = "2026-01-19";

  // All nine parameters are set, even to an empty text. An empty value here is therefore a set
  // one, unlike in a blank intent, where it is absent.
  SetCalendarGridPositionIntent intent() const {
    SetCalendarGridPositionIntent intent;
    intent.accountKey.set(accountKey);
    intent.viewID.set(viewID);
    intent.mode.set(mode);
    intent.generationMonth.set(generationMonth);
    intent.currentMonth.set(currentMonth);
    intent.timeZone.set(timeZone);
    intent.sourcePosition.set(sourcePosition);
    intent.operation.set(operation);
    intent.value.set(value);
    return intent;
  }
};

class GridNavigation : public GridTest {
 protected:
  // The base fixture has already written the grid snapshot by now, so each test starts with a
  // ready snapshot and exactly this one position.
  GridNavigation() { store(storedPosition(Mode::week, "2026-01-12"), largeFile()); }

  // The mode is not part of the location: a unified grid keeps one position per family, whichever
  // mode it shows.
  fs::path largeFile() const {
    return Store::unifiedLocation(kView, kAccountKey, WidgetFamily::systemLarge, dir());
  }

  // The message the system would show, or "" when the run ends normally.
  std::string perform(const Tap& tap) {
    // Localized errors give their bare text and others get a prefix, so an unexpected exception
    // cannot be mistaken for the message a test expects.
    try {
      tap.intent().perform(context);
    } catch (const platform::foundation::LocalizedError& error) {
      return error.description();
    } catch (const std::exception& error) {
      return std::string("exception: ") + error.what();
    }
    return "";
  }

  static constexpr const char* kUnavailable = "请打开 Plenda清单并解锁后重试。";
};

TEST_F(GridNavigation, TheIntentAsTheSystemSeesIt) {
  const auto type = platform::intents::ActionIntentType::of<SetCalendarGridPositionIntent>();
  const auto& description = type.description();
  EXPECT_EQ(description.name, "SetCalendarGridPositionIntent");
  EXPECT_EQ(description.title, "切换日程视图");
  EXPECT_FALSE(description.isDiscoverable);
  EXPECT_FALSE(description.openAppWhenRun);
  // The order counts as well, since the parameters are compared by index.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"accountKey", "账户标识"},      {"viewID", "日历视图"},       {"mode", "视图类型"},
      {"generationMonth", "快照月份"}, {"currentMonth", "当前月份"}, {"timeZone", "时区"},
      {"sourcePosition", "来源时段"},  {"operation", "操作"},        {"value", "目标"},
  };
  ASSERT_EQ(description.parameters.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(description.parameters[i].name, expected[i].first);
    EXPECT_EQ(description.parameters[i].title, expected[i].second);
    EXPECT_EQ(description.parameters[i].type, "string");
  }
  const SetCalendarGridPositionIntent blank;
  EXPECT_FALSE(blank.value.value());
}

// Three taps follow one another on the same file, each building on the position that the one
// before it left.
TEST_F(GridNavigation, MovesSelectsAndReturnsToTodayKeepingTheConfigurationTime) {
  EXPECT_EQ(perform(Tap{}), "");
  auto stored = Store::read(largeFile());
  EXPECT_EQ(stored->anchor, "2026-01-19");
  EXPECT_EQ(stored->followsToday, false);
  // The configuration time is carried over from the stored position, while updatedAt moves from
  // five seconds before now to now.
  EXPECT_EQ(stored->configurationAppliedAt, kNowMs - 10000);
  EXPECT_EQ(stored->updatedAt, kNowMs);

  Tap select;
  // The token must name the anchor and revision now in the file, so both are brought up to date
  // after each tap; an older revision would make the tap stale.
  select.sourcePosition = "unified-v2:large:week:2026-01-19:" + *stored->revision;
  select.operation = "select";
  select.value = "2026-01-22";
  EXPECT_EQ(perform(select), "");
  stored = Store::read(largeFile());
  // Selecting keeps the anchor, since 22 January lies in the shown week of 19 to 25 January.
  EXPECT_EQ(stored->anchor, "2026-01-19");
  EXPECT_EQ(stored->selectedDate, "2026-01-22");

  Tap today;
  today.sourcePosition = "unified-v2:large:week:2026-01-19:" + *stored->revision;
  today.operation = "today";
  // Today takes no target, so any text in the value makes the button stale. The file must then
  // stay the same byte for byte.
  today.value = "x";
  const auto before = readFile(largeFile());
  EXPECT_EQ(perform(today), "");  // quietly stale
  EXPECT_EQ(readFile(largeFile()), before);
  today.value = "";
  EXPECT_EQ(perform(today), "");
  stored = Store::read(largeFile());
  // Now is 15 January, whose week starts on Monday the 12th. Returning to today also drops the
  // selected day and makes the position follow today again.
  EXPECT_EQ(stored->anchor, "2026-01-12");
  EXPECT_EQ(stored->followsToday, true);
  EXPECT_FALSE(stored->selectedDate);
  EXPECT_EQ(stored->configurationAppliedAt, kNowMs - 10000);
  EXPECT_EQ(stored->viewID, kView);
}

// Several cases break two rules at once on purpose: whether the result is a message or silence
// then tells which rule is checked first.
TEST_F(GridNavigation, OutdatedButtonsFinishQuietlyAndOtherFailuresAreShown) {
  struct Case {
    const char* name;
    std::function<void(Tap&)> change;
    std::string expected;  // "" ends normally
    // False means that the file must be left untouched, which also holds for the cases that show a
    // message.
    bool moves = false;
  };
  const Case cases[] = {
      {"the button as drawn", [](Tap&) {}, "", true},
      {"a mode in capitals, with a stale token",
       [](Tap& t) {
         // The token alone would end quietly, so the message shows that the mode is checked before
         // the token. Modes are matched with their case.
         t.mode = "Week";
         t.sourcePosition = "unified:large";
       },
       kUnavailable},
      {"an unknown mode", [](Tap& t) { t.mode = "day"; }, kUnavailable},
      {"a token of the older unified form never reaches the per-mode update",
       [](Tap& t) { t.sourcePosition = "unified:large:week:2026-01-12:" + kRevision; }, ""},
      {"four parts, with a view id that is no UUID: stale before anything else",
       [](Tap& t) {
         // Here silence wins although the view ID alone would give a message, so the parts of the
         // token are counted before the view ID is checked.
         t.sourcePosition = "unified-v2:large:week:2026-01-12";
         t.viewID = "view";
       },
       ""},
      {"a family that is none of the three",
       [](Tap& t) { t.sourcePosition = "unified-v2:small:week:2026-01-12:" + kRevision; }, ""},
      {"a medium token with month, before any file is read",
       [](Tap& t) {
         // No medium position is stored and the revision is wrong, which would both end quietly.
         // The message shows that the medium family's limit to weeks is applied before that.
         t.sourcePosition = "unified-v2:medium:month:2026-01-01:x";
         t.mode = "month";
       },
       kUnavailable},
      {"a medium token with fortnight",
       [](Tap& t) {
         t.sourcePosition = "unified-v2:medium:fortnight:2026-01-12:x";
         t.mode = "fortnight";
       },
       kUnavailable},
      {"a view id that is no UUID", [](Tap& t) { t.viewID = "view"; }, kUnavailable},
      {"another account, with a stale month",
       [](Tap& t) {
         // The stale month alone would end quietly, so the account is compared before the months.
         t.accountKey = std::string(64, 'b');
         t.generationMonth = "2025-12";
       },
       kUnavailable},
      {"another zone", [](Tap& t) { t.timeZone = "UTC"; }, kUnavailable},
      {"an earlier snapshot month", [](Tap& t) { t.generationMonth = "2025-12"; }, ""},
      {"an earlier calendar month", [](Tap& t) { t.currentMonth = "2025-12"; }, ""},
      {"an unknown operation", [](Tap& t) { t.operation = "later"; }, ""},
      {"another mode than the stored one",
       [](Tap& t) {
         // Mode, token and value agree with each other, as 12 January plus 14 days is 26 January.
         // What differs is the mode in the stored position.
         t.mode = "fortnight";
         t.sourcePosition = "unified-v2:large:fortnight:2026-01-12:" + kRevision;
         t.value = "2026-01-26";
       },
       ""},
      {"no position of that family",
       [](Tap& t) { t.sourcePosition = "unified-v2:extraLarge:week:2026-01-12:" + kRevision; }, ""},
      {"an older revision", [](Tap& t) { t.sourcePosition = "unified-v2:large:week:2026-01-12:"; },
       ""},
      {"a value that is not the next week", [](Tap& t) { t.value = "2026-01-26"; }, ""},
      {"select of a day not shown",
       [](Tap& t) {
         // The shown week ends on 18 January, so the 19th is the first day outside it.
         t.operation = "select";
         t.value = "2026-01-19";
       },
       ""},
      {"a per-mode week token: no per-mode position",
       [](Tap& t) { t.sourcePosition = "week:7:2026-01-12:" + kRevision; }, ""},
  };
  for (const auto& c : cases) {
    // Stored anew for each case, because a tap that succeeds moves the position and would make the
    // tokens of later cases stale.
    store(storedPosition(Mode::week, "2026-01-12"), largeFile());
    const auto before = readFile(largeFile());
    Tap tap;
    c.change(tap);
    EXPECT_EQ(perform(tap), c.expected) << c.name;
    EXPECT_EQ(readFile(largeFile()) != before, c.moves) << c.name;
    // No case may leave a second position file behind, not even one whose token names another
    // family or form.
    EXPECT_EQ(positionFiles().size(), 1u) << c.name;
  }
}

TEST_F(GridNavigation, NothingWorksWithoutAReadySnapshot) {
  auto locked = gridSnapshotJSON();
  member(locked, "privacyState") = "locked";
  write(locked);
  const auto before = readFile(largeFile());
  EXPECT_EQ(perform(Tap{}), kUnavailable);
  // The earlier month would end quietly with a ready snapshot. With a locked one the message wins,
  // so the snapshot's state is checked first.
  Tap stale;
  stale.generationMonth = "2025-12";
  EXPECT_EQ(perform(stale), kUnavailable);
  EXPECT_EQ(readFile(largeFile()), before);
}

TEST_F(GridNavigation, MonthTokensGoToThePerModeUpdate) {
  // A bare date key is a per-mode month token, whatever the widget's entries are.
  Tap tap;
  tap.mode = "month";
  tap.sourcePosition = "2026-01-01";
  tap.value = "2026-02-01";
  EXPECT_EQ(perform(tap), "");
  // No month position existed before: the step starts from the default anchor, 1 January, and
  // creates the per-mode file.
  const auto month = Store::read(Store::location(kView, Mode::month, kAccountKey, dir()));
  ASSERT_TRUE(month);
  EXPECT_EQ(month->anchor, "2026-02-01");
  // The same token with the mode week: no week position, so stale.
  tap.mode = "week";
  tap.value = "2026-01-19";
  EXPECT_EQ(perform(tap), "");
  // One file is the fixture's week and the other the new month; the stale week tap added none.
  EXPECT_EQ(positionFiles().size(), 2u);
  EXPECT_EQ(Store::read(largeFile())->anchor, "2026-01-12");
}

TEST_F(GridNavigation, ALockThatAnotherProcessKeepsIsAFailedWriteNotAHang) {
  const auto before = readFile(largeFile());
  // The lock is held until the end of the test, so the intent cannot get it however long it tries.
  const ForeignFileLock stopped(dir() / Store::kUnifiedLockFile);
  EXPECT_EQ(perform(Tap{}), WidgetCommandError::kWriteFailedText);
  // Exact equality on the fixture's clock shows that the whole waiting budget is used and nothing
  // beyond it.
  EXPECT_EQ(clock.elapsed(), platform::foundation::ProcessLock::kFileLockBudgetNanoseconds);
  EXPECT_EQ(readFile(largeFile()), before);
}

}  // namespace
