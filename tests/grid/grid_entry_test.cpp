/*
 * Checks grid entries, from their state and title to the buttons they hand out and their timeline
 * JSON, and then the sample entries shown as previews. Most entry tests begin with gridEntry,
 * which gives a ready entry at kNow, and then change one field at a time to see which rule
 * decides. A position, when given, comes from storedPosition, so the tokens expected in buttons
 * are built from its anchor and revision. The sample tests instead rebuild the expected days,
 * tasks and lunar labels by rule and compare them with the generated snapshot.
 */
#include "widgets/grid/calendar_grid_entry.h"

#include <gtest/gtest.h>

#include "tests/grid/grid_fixture.h"
#include "widgets/grid/calendar_grid_position_store.h"
#include "widgets/grid/calendar_grid_sample.h"

namespace {

using namespace plenda;
using namespace plenda::testing;
using platform::foundation::Calendar;
using platform::widgetkit::WidgetFamily;
using Store = CalendarGridPositionStore;
using Mode = CalendarGridMode;

// A copy of a shared snapshot (which never changes) in another privacy state.
SharedSnapshot withPrivacyState(const SharedSnapshot& snapshot, const std::string& state) {
  // Dereferencing copies the whole snapshot, so entries that share the original keep their state.
  // The state test relies on this when it puts the ready snapshot back after the locked one.
  auto changed = *snapshot;
  changed.privacyState = state;
  return shareSnapshot(std::move(changed));
}

// The result is ready and can hand out buttons as long as its position suits the grid. A test that
// expects a refusal therefore removes just the one thing it is about.
CalendarGridEntry gridEntry(Mode mode, std::optional<CalendarGridPosition> position,
                            bool unified = true) {
  CalendarGridEntry entry;
  entry.date = kNow;
  entry.snapshot = shareSnapshot(gridSnapshot());
  entry.viewID = kView;
  entry.mode = mode;
  entry.position = std::move(position);
  entry.unified = unified;
  // This family appears as "large" in button tokens and in the timeline JSON.
  entry.unifiedFamily = WidgetFamily::systemLarge;
  entry.showAddButton = true;
  return entry;
}

// The steps build on each other: the view ID set to "not-a-view" stays in place to the end, so
// each later state also shows that it outranks a bad view ID.
TEST(CalendarGridEntry, StateFollowsTheListEntryThenTheViewID) {
  ScopedEnvironment environment;
  environment.set("TZ", "Asia/Shanghai");
  auto entry = gridEntry(Mode::month, std::nullopt);
  EXPECT_EQ(entry.state(), ContentState::ready);
  const auto list = entry.listEntry();
  EXPECT_EQ(list.selectedListId, "day-plenda");
  EXPECT_TRUE(list.showExpired);
  EXPECT_TRUE(list.showAddButton);
  EXPECT_EQ(list.calendarViewID, kView);
  // No position was given, so there is no selected day to pass on.
  EXPECT_FALSE(list.selectedCalendarDateKey);

  entry.viewID.reset();
  EXPECT_EQ(entry.state(), ContentState::needsCalendarView);
  // A preview is ready even without a view ID, which is what lets the sample entries be drawn.
  entry.preview = true;
  EXPECT_EQ(entry.state(), ContentState::ready);
  entry.preview = false;
  // A view ID that is present but malformed counts the same as a missing one.
  entry.viewID = "not-a-view";
  EXPECT_EQ(entry.state(), ContentState::needsCalendarView);
  const auto ready = entry.snapshot;
  // The view ID is still invalid here, so "locked" shows that the state of the snapshot is judged
  // before the view ID.
  entry.snapshot = withPrivacyState(ready, "locked");
  EXPECT_EQ(entry.state(), ContentState::locked);
  entry.snapshot = ready;
  // validUntil is in milliseconds and the entry's date in seconds. The date is set to the very end
  // of the validity, which already counts as expired.
  entry.date = entry.snapshot->validUntil / 1000;
  EXPECT_EQ(entry.state(), ContentState::expired);
  entry.snapshot.reset();
  EXPECT_EQ(entry.state(), ContentState::unavailable);
  EXPECT_FALSE(entry.intent("next", "2026-02-01"));
}

TEST(CalendarGridEntry, TitlesOfMonthsWeeksAndFortnights) {
  // Titles come from the anchor of the position, not from kNow, so each line can pick its own
  // period.
  const auto at = [](Mode mode, const std::string& anchor) {
    return gridEntry(mode, storedPosition(mode, anchor)).title();
  };
  EXPECT_EQ(at(Mode::month, "2026-12-01"), "2026年12月");
  EXPECT_EQ(at(Mode::month, "2026-01-01"), "2026年1月");
  // The last day is the anchor plus 6, or plus 13 for a fortnight: 28 December leads to 3 or 10
  // January. The year is left out even when the range crosses into a new one.
  EXPECT_EQ(at(Mode::week, "2026-12-28"), "12月28日–1月3日");
  EXPECT_EQ(at(Mode::fortnight, "2026-12-28"), "12月28日–1月10日");
  // 2024 is a leap year, so 26 February plus 6 days is 3 March; without the 29th it would be 4
  // March.
  EXPECT_EQ(at(Mode::week, "2024-02-26"), "2月26日–3月3日");
  // An anchor that is not a strict date key gives a general title instead of an error: a day
  // without its leading zero, a day that does not exist, or an empty text. Fortnights share the
  // title of weeks.
  EXPECT_EQ(at(Mode::month, "2026-12-1"), "日程月视图");
  EXPECT_EQ(at(Mode::week, "2026-02-30"), "日程周视图");
  EXPECT_EQ(at(Mode::fortnight, ""), "日程周视图");
  // Without a position: the period of the entry's date.
  EXPECT_EQ(gridEntry(Mode::week, std::nullopt).title(), "1月12日–1月18日");
  EXPECT_EQ(gridEntry(Mode::month, std::nullopt).title(), "2026年1月");
  // Without a snapshot the title is the general one, although the entry still has a date.
  auto bare = gridEntry(Mode::month, std::nullopt);
  bare.snapshot.reset();
  EXPECT_EQ(bare.title(), "日程月视图");
  bare.mode = Mode::fortnight;
  EXPECT_EQ(bare.title(), "日程周视图");
}

// Compares all nine parameters at once, so a renamed, missing or extra one fails the test too. The
// token in sourcePosition joins the form, family, mode, anchor and revision with colons.
TEST(CalendarGridEntry, ButtonsCarryWhatTheyWereDrawnFrom) {
  ScopedEnvironment environment;
  environment.set("TZ", "Asia/Shanghai");
  const auto unified = gridEntry(Mode::week, storedPosition(Mode::week, "2026-01-12"));
  const auto intent = unified.intent("next", "2026-01-19");
  ASSERT_TRUE(intent);
  EXPECT_EQ(dumpJSON(platform::intents::parameterValues(*intent)),
            "{\"accountKey\":\"" + kAccountKey +
                "\",\"currentMonth\":\"2026-01\",\"generationMonth\":\"2026-01\",\"mode\":\"week\","
                "\"operation\":\"next\",\"sourcePosition\":\"unified-v2:large:week:2026-01-12:" +
                kRevision +
                "\",\"timeZone\":\"Asia/Shanghai\",\"value\":\"2026-01-19\",\"viewID\":\"" + kView +
                "\"}");
  EXPECT_EQ(intent->sourcePosition.title(), "来源时段");

  // A unified grid needs its stored position for every button.
  const auto unpositioned = gridEntry(Mode::week, std::nullopt);
  // The refusal does not depend on the operation: even "today", which needs no target date, gets
  // no button.
  for (const char* operation : {"previous", "next", "select", "today"}) {
    EXPECT_FALSE(unpositioned.intent(operation, "")) << operation;
  }
  // A per-mode month grid navigates from its default anchor, and a per-mode
  // week from its position.
  const auto month = gridEntry(Mode::month, std::nullopt, false);
  // The default anchor is the first day of the month of kNow, so 15 January gives 2026-01-01. The
  // token of a per-mode month is that bare date key, with no revision.
  EXPECT_EQ(*month.intent("select", "2026-01-20")->sourcePosition, "2026-01-01");
  const auto perModeWeek =
      gridEntry(Mode::fortnight, storedPosition(Mode::fortnight, "2026-01-12"), false);
  // A per-mode token of a week or fortnight names the mode, its length in days, the anchor and the
  // revision, and has no family.
  EXPECT_EQ(*perModeWeek.intent("next", "2026-01-26")->sourcePosition,
            "fortnight:14:2026-01-12:" + kRevision);
  EXPECT_FALSE(gridEntry(Mode::week, std::nullopt, false).intent("next", ""));

  // Each of the three copies differs from the working entry in one respect, so each condition
  // alone is enough to refuse a button.
  auto preview = unified;
  preview.preview = true;
  EXPECT_FALSE(preview.intent("next", "2026-01-19"));
  auto noView = unified;
  noView.viewID.reset();
  EXPECT_FALSE(noView.intent("next", "2026-01-19"));
  auto locked = unified;
  locked.snapshot = withPrivacyState(locked.snapshot, "locked");
  EXPECT_FALSE(locked.intent("next", "2026-01-19"));
  // The calendar month is that of the entry's own date.
  auto february = unified;
  // 15 January plus 20 days is 4 February. The stored position still says 2026-01, so the month
  // cannot have been taken from there.
  february.date = kNow + 20 * kDay;
  EXPECT_EQ(*february.intent("today", "")->currentMonth, "2026-02");
}

TEST(CalendarGridEntry, TheTimelineFormOfAnEntry) {
  ScopedEnvironment environment;
  environment.set("TZ", "Asia/Shanghai");
  auto entry = gridEntry(Mode::week, storedPosition(Mode::week, "2026-01-12"));
  // The half second shows that the date is written in whole milliseconds, ending in 500, while the
  // snapshot's own generatedAt stays at 000.
  entry.date = kNow + 0.5;
  const auto json = timelineEntryJSON(entry);
  auto withoutPosition = json;
  // The position is taken out of a copy and compared on its own below, so the long literal need
  // not repeat its fields. Of the snapshot, the JSON keeps just generatedAt.
  withoutPosition.object()->erase("position");
  EXPECT_EQ(dumpJSON(withoutPosition),
            "{\"date\":1768449600500,\"mode\":\"week\",\"preview\":false,\"showAddButton\":true,"
            "\"snapshot\":{\"generatedAt\":1768449600000},\"state\":\"ready\",\"title\":"
            "\"1月12日–1月18日\","
            "\"unified\":true,\"unifiedFamily\":\"large\",\"viewID\":\"" +
                kView + "\"}");
  EXPECT_EQ(*json.find("position"), entry.position->jsonValue());

  // A default entry shows that absent values, here the snapshot, view ID and position, are left
  // out of the JSON rather than written as null.
  CalendarGridEntry bare;
  bare.date = kNow;
  EXPECT_EQ(dumpJSON(timelineEntryJSON(bare)),
            "{\"date\":1768449600000,\"mode\":\"month\",\"preview\":false,\"showAddButton\":false,"
            "\"state\":\"unavailable\",\"title\":\"日程月视图\",\"unified\":false,"
            "\"unifiedFamily\":\"large\"}");
}

TEST(CalendarGridSample, LunarLabels) {
  // The days sit where the wording changes: 10 still takes the prefix of the first nine, 20 and 30
  // have words of their own, and 21 to 29 share another prefix.
  const std::pair<int, const char*> labels[] = {
      {1, "初一"},  {2, "初二"},  {9, "初九"},  {10, "初十"}, {11, "十一"}, {15, "十五"},
      {19, "十九"}, {20, "二十"}, {21, "廿一"}, {29, "廿九"}, {30, "三十"},
  };
  for (const auto& [day, label] : labels)
    EXPECT_EQ(CalendarGridSample::lunarLabel(day), label) << day;
  // Days outside 1 to 30 have no label, since a lunar month has at most 30 days.
  for (const int day : {0, -1, 31, 100}) EXPECT_FALSE(CalendarGridSample::lunarLabel(day)) << day;
}

TEST(CalendarGridSample, ThreeMonthsOfDaysWithTheirTaskPatternAndLunarDays) {
  ScopedEnvironment environment;
  environment.set("TZ", "Asia/Shanghai");
  const double now = *Calendar::gregorian("Asia/Shanghai").date(2025, 2, 10, 9, 30);
  const auto entry = CalendarGridSample::entry(Mode::week, false, now);
  EXPECT_EQ(entry.date, now);
  EXPECT_TRUE(entry.preview);
  EXPECT_FALSE(entry.unified);
  EXPECT_FALSE(entry.viewID);
  EXPECT_FALSE(entry.position);
  EXPECT_EQ(entry.unifiedFamily, WidgetFamily::systemLarge);
  EXPECT_EQ(entry.mode, Mode::week);
  EXPECT_FALSE(entry.showAddButton);
  // Ready despite the missing view ID, because the entry is a preview; for the same reason it
  // hands out no button.
  EXPECT_EQ(entry.state(), ContentState::ready);
  EXPECT_FALSE(entry.intent("next", ""));

  const auto& snapshot = *entry.snapshot;
  EXPECT_EQ(snapshot.schemaVersion, 1);
  EXPECT_EQ(snapshot.generatedAt, now * 1000);
  EXPECT_EQ(snapshot.validUntil, (now + 8 * kDay) * 1000);
  EXPECT_EQ(snapshot.timeZone, "Asia/Shanghai");
  EXPECT_EQ(snapshot.privacyState, "ready");
  EXPECT_EQ(snapshot.accountKey, std::string(64, 'a'));
  EXPECT_EQ(snapshot.today, "2025-02-10");
  EXPECT_EQ(snapshot.weekStartDay, 1);
  EXPECT_EQ(snapshot.accentColor, "#11abac");
  EXPECT_FALSE(snapshot.listOptions || snapshot.lists || snapshot.tomato ||
               snapshot.calendarPalette);

  // January, February and March 2025, each day once, in order.
  EXPECT_EQ(snapshot.days.size(), 31u + 28u + 31u);
  EXPECT_EQ(snapshot.days.front().date, "2025-01-01");
  EXPECT_EQ(snapshot.days.back().date, "2025-03-31");
  for (const auto& day : snapshot.days) {
    // The text after the second hyphen is the day, so "2025-01-03" gives 3. The number of tasks is
    // the day modulo 4: three on the 3rd, none on the 4th, one on the 5th.
    const int dayOfMonth = std::stoi(day.date.substr(8));
    const auto count = static_cast<std::size_t>(dayOfMonth % 4);
    // A fatal check, because the loop below indexes the tasks up to this count.
    ASSERT_EQ(day.calendarTasks.size(), count) << day.date;
    EXPECT_EQ(day.calendarTotal, static_cast<std::int64_t>(count));
    EXPECT_EQ(day.dayPlendaTotal, static_cast<std::int64_t>(count));
    EXPECT_EQ(day.dayPlendaVisibleTotal, static_cast<std::int64_t>(count));
    EXPECT_EQ(day.dayPlendaCompleted, 0);
    // The third task is the one that is complete, so a day has a completed task just when it has
    // three.
    EXPECT_EQ(day.calendarCompleted, count == 3 ? 1 : 0);
    EXPECT_EQ(day.dayPlendaTasks, day.calendarTasks);
    EXPECT_FALSE(day.festivalLabel || day.holidayMarker);
    for (std::size_t i = 0; i < count; ++i) {
      const auto& task = day.calendarTasks[i];
      // Date and index together keep the ids distinct over all days, for example
      // grid-preview-2025-01-03-0.
      EXPECT_EQ(task.id, "grid-preview-" + day.date + "-" + std::to_string(i));
      EXPECT_EQ(task.complete, i == 2);
      EXPECT_EQ(task.calendarStrikethrough, i == 2);
      EXPECT_EQ(task.calendarBackgroundColor, task.color);
      EXPECT_EQ(task.calendarTextColor, "#242424");
      EXPECT_EQ(task.date, day.date);
      EXPECT_FALSE(task.actionToken || task.hideWhenCompleted || task.listCheckboxColor);
    }
  }
  // The 3rd is the first day with three tasks, so it shows each title and colour of the pattern
  // once.
  const auto& third = snapshot.days[2].calendarTasks;  // 2025-01-03
  EXPECT_EQ(third[0].title, "整理本周计划");
  EXPECT_EQ(third[1].title, "产品设计讨论");
  EXPECT_EQ(third[2].title, "阅读与复盘");
  EXPECT_EQ(third[0].color, "#e6e4e6");
  EXPECT_EQ(third[1].color, "#edaa72");
  EXPECT_EQ(third[2].color, "#f6aba6");

  // The first lunar month of 2025 began on 29 January and had 30 days.
  const auto label = [&](const std::string& key) {
    // The two fallback words tell a day without a label from a day that is not in the snapshot.
    for (const auto& day : snapshot.days) {
      if (day.date == key) return day.lunarLabel.value_or("none");
    }
    return std::string("missing");
  };
  // Counting from 29 January as day 1, 7 February is day 10 and 27 February is day 30, so 28
  // February starts the next month. The day before the first is a 29th.
  EXPECT_EQ(label("2025-01-28"), "廿九");
  EXPECT_EQ(label("2025-01-29"), "初一");
  EXPECT_EQ(label("2025-02-07"), "初十");
  EXPECT_EQ(label("2025-02-08"), "十一");
  EXPECT_EQ(label("2025-02-17"), "二十");
  EXPECT_EQ(label("2025-02-18"), "廿一");
  EXPECT_EQ(label("2025-02-27"), "三十");
  EXPECT_EQ(label("2025-02-28"), "初一");
}

// Clocks in Santiago go forward at midnight in early September, so one day in this range has no
// 00:00 and lasts 23 hours. Stepping by 24 hours in local time could then skip or repeat a date.
TEST(CalendarGridSample, DaysStayWholeAcrossASkippedMidnight) {
  ScopedEnvironment environment;
  environment.set("TZ", "America/Santiago");
  const double now = *Calendar::gregorian("America/Santiago").date(2025, 9, 15, 12);
  const auto entry = CalendarGridSample::entry(Mode::month, true, now);
  const auto& days = entry.snapshot->days;
  EXPECT_EQ(entry.snapshot->timeZone, "America/Santiago");
  ASSERT_EQ(days.size(), 31u + 30u + 31u);
  EXPECT_EQ(days.front().date, "2025-08-01");
  EXPECT_EQ(days.back().date, "2025-10-31");
  // The expected keys are stepped in UTC, where each day has the same length, and so do not depend
  // on the zone under test.
  const auto keys = dayKeys("2025-08-01", "2025-10-31");
  for (std::size_t i = 0; i < days.size(); ++i) EXPECT_EQ(days[i].date, keys[i]);
  EXPECT_EQ(entry.title(), "2025年9月");
}

}  // namespace
