/*
 * Exercises the layout of CalendarGridPositionStore that keeps one position per view, account and
 * widget family, with the mode stored inside it. Tests put a position from the fixture into a real
 * file, then either read it back through validatedUnifiedPosition or let adoptUnifiedConfiguration
 * switch the mode. Adoption starts from the family's own file, or from the family-less file while
 * that one is absent, and otherwise writes a fresh position following today. The current period is
 * worked out from the time passed in: kNow falls in the week of 2026-01-12 and in January 2026,
 * and the expected anchors depend on that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/foundation/uuid.h"
#include "tests/grid/grid_fixture.h"
#include "widgets/channel/widget_command_error.h"
#include "widgets/grid/calendar_grid_position_store.h"

namespace {

using namespace plenda;
using namespace plenda::testing;
using platform::widgetkit::WidgetFamily;
using Store = CalendarGridPositionStore;
using Mode = CalendarGridMode;
namespace fs = std::filesystem;

class UnifiedPositions : public GridTest {
 protected:
  UnifiedPositions() : snapshot(gridSnapshot()) {}

  // The family is part of the path, so systemLarge and systemMedium lead to separate files for the
  // same view and account. The default is the same as in adopt, so a test can call both without
  // naming a family.
  fs::path familyFile(WidgetFamily family = WidgetFamily::systemLarge) const {
    return Store::unifiedLocation(kView, kAccountKey, family, dir());
  }
  fs::path familyLessFile() const {
    return Store::unifiedLocation(kView, kAccountKey, std::nullopt, dir());
  }

  // Looks at the systemLarge file. With nullopt for the mode any stored mode is accepted; with a
  // mode given, a position stored in another mode is refused.
  std::optional<CalendarGridPosition> validated(std::optional<Mode> mode, double now = kNow) const {
    return Store::validatedUnifiedPosition(kView, mode, snapshot, now, familyFile());
  }
  // Yields an empty string when the adoption succeeds and the error's text, such as "stale" or
  // "unavailable", when it fails. The position that the store returns is dropped here, so tests
  // read the result back from the file.
  std::string adopt(Mode mode, WidgetFamily family = WidgetFamily::systemLarge, double now = kNow,
                    std::optional<double> startedAt = std::nullopt) {
    return outcome([&] {
      Store::adoptUnifiedConfiguration(kView, mode, family, snapshot, now, startedAt, dir());
    });
  }

  // validated and adopt read this member at each call, so assigning another snapshot changes the
  // covered days for the calls that follow.
  WidgetSnapshot snapshot;
};

// Each case breaks one thing in a position that would otherwise pass, so the refusal can be put
// down to that one change. The edge position at the end shows that the untouched fields are
// acceptable.
TEST_F(UnifiedPositions, ValidationRequiresTheRevisionFieldsInEveryMode) {
  struct Case {
    const char* name;
    std::function<void(CalendarGridPosition&)> change;
    // Left at nullopt, the mode cannot be the reason for a refusal; the case about another mode
    // sets it.
    std::optional<Mode> asked = std::nullopt;
  };
  // Time stamps are in milliseconds and may lie at most 60000 ahead of now, so 60001 is refused
  // here while 60000 passes below. A month anchor has two conditions: 2026-01-05 fails because it
  // is not the first of a month, 2026-03-01 because the snapshot does not cover March.
  const Case cases[] = {
      {"no revision", [](auto& p) { p.revision.reset(); }},
      {"a revision that is no UUID", [](auto& p) { p.revision = "r1"; }},
      {"no followsToday", [](auto& p) { p.followsToday.reset(); }},
      {"no configurationAppliedAt", [](auto& p) { p.configurationAppliedAt.reset(); }},
      {"configurationAppliedAt below 0", [](auto& p) { p.configurationAppliedAt = -0.5; }},
      {"configurationAppliedAt 60.001 s ahead",
       [](auto& p) { p.configurationAppliedAt = kNowMs + 60001; }},
      {"updatedAt 60.001 s ahead", [](auto& p) { p.updatedAt = kNowMs + 60001; }},
      {"another mode than asked", [](auto&) {}, Mode::week},
      {"another account", [](auto& p) { p.accountKey = std::string(64, 'c'); }},
      {"another zone", [](auto& p) { p.timeZone = "UTC"; }},
      {"an earlier snapshot month", [](auto& p) { p.generationMonth = "2025-12"; }},
      {"an earlier calendar month", [](auto& p) { p.currentMonth = "2025-12"; }},
      {"an anchor that is no first", [](auto& p) { p.anchor = "2026-01-05"; }},
      {"an uncovered month", [](auto& p) { p.anchor = "2026-03-01"; }},
      {"a selection that is no snapshot day", [](auto& p) { p.selectedDate = "2026-02-31"; }},
  };
  for (const auto& c : cases) {
    auto position = storedPosition(Mode::month, "2026-01-01");
    c.change(position);
    store(position, familyFile());
    EXPECT_FALSE(validated(c.asked)) << c.name;
  }
  // The accepted limits are inclusive: exactly 60 s ahead for updatedAt, exactly 0 for
  // configurationAppliedAt, and the last day of the month for the selection.
  auto edge = storedPosition(Mode::month, "2026-01-01");
  edge.updatedAt = kNowMs + 60000;
  edge.configurationAppliedAt = 0;
  edge.selectedDate = "2026-01-31";
  store(edge, familyFile());
  EXPECT_EQ(validated(std::nullopt), edge);
  EXPECT_EQ(validated(Mode::month), edge);
  // The file still holds the accepted edge position, so the view id alone causes this refusal.
  EXPECT_FALSE(
      Store::validatedUnifiedPosition("not-a-view", std::nullopt, snapshot, kNow, familyFile()));
}

// Here the unified reader differs from Store::position, which refuses a following position whose
// stored anchor is no longer covered. The stored anchor is replaced by the current week instead of
// being held against the position.
TEST_F(UnifiedPositions, APositionFollowingTodayIsNotRefusedForItsOldAnchor) {
  auto position = storedPosition(Mode::week, "2025-11-24");  // not covered any more
  position.followsToday = true;
  position.selectedDate = "2025-11-25";
  store(position, familyFile());
  const auto read = validated(Mode::week);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->anchor, "2026-01-12");
  // The selection 2025-11-25 lies outside the week of 2026-01-12 that replaced the stored one, so
  // it is not carried over.
  EXPECT_FALSE(read->selectedDate);
  // Each reader's day decides the current week.
  EXPECT_EQ(validated(Mode::week, kNow + 4 * kDay)->anchor, "2026-01-19");
}

TEST_F(UnifiedPositions, TheFirstAdoptionWritesAPositionFollowingToday) {
  EXPECT_EQ(adopt(Mode::month), "");
  EXPECT_FALSE(fs::exists(familyLessFile()));
  const auto written = Store::read(familyFile());
  ASSERT_TRUE(written);
  EXPECT_EQ(written->viewID, kView);
  EXPECT_EQ(written->mode, Mode::month);
  EXPECT_EQ(written->anchor, "2026-01-01");
  EXPECT_EQ(written->followsToday, true);
  EXPECT_FALSE(written->selectedDate);
  // Both stamps come from the same now, here kNowMs, when a configuration is adopted.
  EXPECT_EQ(written->configurationAppliedAt, written->updatedAt);
  EXPECT_EQ(written->updatedAt, kNowMs);
  EXPECT_EQ(written->generationMonth, "2026-01");
  EXPECT_EQ(written->currentMonth, "2026-01");
  EXPECT_TRUE(platform::foundation::isCanonicalUUID(*written->revision));

  // The same mode again, days later: nothing is written, though the stored
  // anchor is old.
  const auto before = readFile(familyFile());
  // Ten days later is still January, and the position follows today, so there is nothing to
  // change. A rewrite would show in the bytes, since updatedAt would move on.
  EXPECT_EQ(adopt(Mode::month, WidgetFamily::systemLarge, kNow + 10 * kDay), "");
  EXPECT_EQ(readFile(familyFile()), before);
  // Each family has its own position.
  EXPECT_EQ(adopt(Mode::week, WidgetFamily::systemMedium), "");
  EXPECT_EQ(positionFiles().size(), 2u);
}

TEST_F(UnifiedPositions, TheFamilyLessFileIsOnlyAFallbackWhileTheFamilysFileIsAbsent) {
  auto legacy = storedPosition(Mode::month, "2025-12-01");
  legacy.selectedDate = "2025-12-24";
  store(legacy, familyLessFile());

  // Same mode: it is in force as it is, and nothing is written.
  EXPECT_EQ(outcome([&] {
              // The call returns the legacy position unchanged, including its selection and old
              // stamps, so a caller gets the position in force even when no file is written.
              EXPECT_EQ(
                  Store::adoptUnifiedConfiguration(kView, Mode::month, WidgetFamily::systemLarge,
                                                   snapshot, kNow, std::nullopt, dir()),
                  legacy);
            }),
            "");
  EXPECT_FALSE(fs::exists(familyFile()));

  // Another mode: re-anchored from it into the family's own file.
  EXPECT_EQ(adopt(Mode::week), "");
  const auto written = Store::read(familyFile());
  EXPECT_EQ(written->mode, Mode::week);
  // The week is the one around the legacy selection: 2025-12-24 is a Wednesday, so its week starts
  // on Monday 2025-12-22. The month anchor 2025-12-01 would have given another week.
  EXPECT_EQ(written->anchor, "2025-12-22");
  EXPECT_EQ(written->selectedDate, "2025-12-24");
  EXPECT_EQ(written->followsToday, false);
  EXPECT_TRUE(fs::exists(familyLessFile()));

  // A family file that is there but no longer fits blocks the fallback: a
  // fresh position following today.
  for (const auto& blocker : {std::string("not json"), std::string()}) {
    // The adoption before this left a file at the path, and create_symlink fails on an existing
    // path. On a link, fs::remove deletes the link and not its target.
    fs::remove(familyFile());
    if (blocker.empty()) {
      // The link points nowhere, so a check that follows links, such as fs::exists, would call the
      // file absent. The store must look at the directory entry itself, or the legacy position
      // would come back into force.
      fs::create_symlink(dir() / "nowhere", familyFile());
    } else {
      writeFile(familyFile(), blocker);
    }
    EXPECT_EQ(adopt(Mode::week), "");
    const auto fresh = Store::read(familyFile());
    ASSERT_TRUE(fresh);
    // The current week shows that the legacy file was passed over; re-anchoring from it would give
    // 2025-12-22 again.
    EXPECT_EQ(fresh->anchor, "2026-01-12");
    EXPECT_EQ(fresh->followsToday, true);
    EXPECT_FALSE(fresh->selectedDate);
  }
}

// The new period is the one containing the selection, or the old anchor when nothing is selected.
// If the snapshot does not cover that period, the current one is used, and the selection stays
// only if the new frame shows it. A position following today goes straight to the current period
// and keeps following.
TEST_F(UnifiedPositions, ANewModeKeepsThePeriodTheUserLookedAt) {
  struct Case {
    const char* name;
    Mode from;
    std::string anchor;
    std::optional<std::string> selection;
    bool follows;
    Mode to;
    std::string expectedAnchor;
    std::optional<std::string> expectedSelection;
    bool expectedFollows;
    std::pair<std::string, std::string> days = {"2025-12-01", "2026-02-28"};
  };
  // Two cases need a narrowed snapshot. Selection 2026-01-02 belongs to the week of 2025-12-29,
  // which starts before the first covered day 2026-01-01, so the week of 2026-01-12 is taken and
  // the selection is lost. Selection 2025-12-30 belongs to December, covered only from the 29th,
  // so January is taken, whose frame still shows that day.
  const Case cases[] = {
      {"month to week around the selection", Mode::month, "2026-01-01", "2026-01-21", false,
       Mode::week, "2026-01-19", "2026-01-21", false},
      {"month to fortnight around the selection", Mode::month, "2026-02-01", "2026-02-04", false,
       Mode::fortnight, "2026-02-02", "2026-02-04", false},
      {"week to month from the anchor", Mode::week, "2026-01-26", std::nullopt, false, Mode::month,
       "2026-01-01", std::nullopt, false},
      {"a week that is not covered: the current week, selection dropped",
       Mode::month,
       "2026-01-01",
       "2026-01-02",
       false,
       Mode::week,
       "2026-01-12",
       std::nullopt,
       false,
       {"2026-01-01", "2026-01-31"}},
      {"its month is not covered, but the current frame shows the selection",
       Mode::week,
       "2025-12-29",
       "2025-12-30",
       false,
       Mode::month,
       "2026-01-01",
       "2025-12-30",
       false,
       {"2025-12-29", "2026-02-01"}},
      {"following today: the new mode's current period", Mode::week, "2026-01-12", std::nullopt,
       true, Mode::month, "2026-01-01", std::nullopt, true},
  };
  for (const auto& c : cases) {
    snapshot = gridSnapshot(c.days.first, c.days.second);
    auto stored = storedPosition(c.from, c.anchor);
    stored.selectedDate = c.selection;
    stored.followsToday = c.follows;
    store(stored, familyFile());
    // The starting position has to be valid. Otherwise adoption would discard it and write a fresh
    // one, and the case would no longer test re-anchoring.
    ASSERT_TRUE(validated(c.from)) << c.name;
    EXPECT_EQ(adopt(c.to), "") << c.name;
    const auto written = Store::read(familyFile());
    EXPECT_EQ(written->mode, c.to) << c.name;
    EXPECT_EQ(written->anchor, c.expectedAnchor) << c.name;
    EXPECT_EQ(written->selectedDate, c.expectedSelection) << c.name;
    EXPECT_EQ(written->followsToday, c.expectedFollows) << c.name;
    EXPECT_EQ(written->configurationAppliedAt, kNowMs) << c.name;
  }
}

TEST_F(UnifiedPositions, ConfigurationRunsAreOrderedByTheirStart) {
  // A run that started at kNow - 5 s finds a position applied at kNow - 10 s.
  store(storedPosition(Mode::month, "2026-01-01"), familyFile());
  // The start, kNow - 5 s, is later than the stored stamp, kNow - 10 s, so the run may write. The
  // new stamp is the finishing time kNow, not the start.
  EXPECT_EQ(adopt(Mode::week, WidgetFamily::systemLarge, kNow, kNow - 5), "");
  const auto newer = readFile(familyFile());  // applied at kNow

  // A run that started before that, finishing later, gives up.
  EXPECT_EQ(adopt(Mode::fortnight, WidgetFamily::systemLarge, kNow + 1, kNow - 0.001), "stale");
  // Week is already the stored mode, yet the run is still stale: the order of the runs is checked
  // before the shortcut that writes nothing for an unchanged mode.
  EXPECT_EQ(adopt(Mode::week, WidgetFamily::systemLarge, kNow + 1, kNow - 0.001), "stale");
  EXPECT_EQ(readFile(familyFile()), newer);
  // Starting at the very instant it was applied is not later.
  EXPECT_EQ(adopt(Mode::fortnight, WidgetFamily::systemLarge, kNow + 1, kNow), "");
  EXPECT_EQ(Store::read(familyFile())->mode, Mode::fortnight);
}

// Each refusal in the table gives "unavailable" and must leave no position file behind. The medium
// widget is refused for month and fortnight, while week is accepted on it.
TEST_F(UnifiedPositions, WhichErrorWinsWhenAdoptionChecksFail) {
  auto unusable = snapshot;
  unusable.timeZone = "Asia/Tokyo";
  // Comparisons with NaN are false, so a plain test for a start too far ahead would let it
  // through.
  const double nan = std::nan("");
  struct Case {
    const char* name;
    std::string viewID;
    Mode mode;
    WidgetFamily family;
    std::optional<double> startedAt;
    const WidgetSnapshot* against;
    std::string expected;
  };
  const Case cases[] = {
      {"a view id that is no UUID, on a small widget", "view", Mode::month,
       WidgetFamily::systemSmall, std::nullopt, &snapshot, "unavailable"},
      {"a small widget", kView, Mode::month, WidgetFamily::systemSmall, std::nullopt, &snapshot,
       "unavailable"},
      {"a medium month", kView, Mode::month, WidgetFamily::systemMedium, std::nullopt, &snapshot,
       "unavailable"},
      {"a medium fortnight", kView, Mode::fortnight, WidgetFamily::systemMedium, std::nullopt,
       &snapshot, "unavailable"},
      {"a start 60.001 s ahead", kView, Mode::month, WidgetFamily::systemLarge, kNow + 60.001,
       &snapshot, "unavailable"},
      {"a start that is no number", kView, Mode::month, WidgetFamily::systemLarge, nan, &snapshot,
       "unavailable"},
      {"an unusable snapshot", kView, Mode::month, WidgetFamily::systemLarge, std::nullopt,
       &unusable, "unavailable"},
      {"a start exactly 60 s ahead", kView, Mode::month, WidgetFamily::systemLarge, kNow + 60,
       &snapshot, ""},
  };
  for (const auto& c : cases) {
    // Clearing the positions first means that a file found afterwards can only come from this
    // case.
    fs::remove_all(positions());
    EXPECT_EQ(outcome([&] {
                Store::adoptUnifiedConfiguration(c.viewID, c.mode, c.family, *c.against, kNow,
                                                 c.startedAt, dir());
              }),
              c.expected)
        << c.name;
    if (!c.expected.empty()) {
      EXPECT_TRUE(positionFiles().empty()) << c.name;
    }
  }

  // A mode whose current period the snapshot does not cover.
  snapshot = gridSnapshot("2026-01-05", "2026-02-28");
  fs::remove_all(positions());
  // The current month begins on 2026-01-01, before the first covered day 2026-01-05, so there is
  // no period to fall back to and adoption fails without writing.
  EXPECT_EQ(adopt(Mode::month), "unavailable");
  EXPECT_TRUE(positionFiles().empty());

  // The container comes after the checks.
  ScopedMainBundle noGroup(std::nullopt, "plenda");
  // No directory is passed, so the store would have to look up the container. A month on a medium
  // widget is refused before it gets that far.
  EXPECT_EQ(outcome([&] {
              Store::adoptUnifiedConfiguration(kView, Mode::month, WidgetFamily::systemMedium,
                                               snapshot, kNow, std::nullopt);
            }),
            "unavailable");
  // A week on a medium widget passes the checks, and 2026-01-12 is covered, so this call reaches
  // the container lookup and reports that error instead.
  EXPECT_EQ(outcome([&] {
              Store::adoptUnifiedConfiguration(kView, Mode::week, WidgetFamily::systemMedium,
                                               snapshot, kNow, std::nullopt);
            }),
            WidgetCommandError::kUnavailableText);
}

}  // namespace
