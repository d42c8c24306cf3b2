/*
 * Checks at which times the list and calendar widgets get entries and when they ask to be
 * reloaded. A sample snapshot is given a zone and validity, passed to the timeline function with a
 * fixed current time, and the entry dates are compared as exact, ordered lists. Lists get entries
 * for up to seven coming midnights and for the end of validity, and reload after an hour; the
 * calendar gets the next midnight and the end, and may reload at either. Zones with daylight
 * saving show that midnights follow the local calendar. The last test covers the preview entry.
 */
#include <gtest/gtest.h>

#include "tests/lists/lists_fixture.h"
#include "widgets/lists/calendar_provider.h"
#include "widgets/lists/day_plenda_provider.h"
#include "widgets/lists/plenda_provider.h"

namespace {

using platform::foundation::Calendar;
using platform::widgetkit::Timeline;
using platform::widgetkit::TimelineReloadPolicy;
using namespace plenda;
using namespace plenda::testing;

constexpr double kHour = 3600;
// A fixed span of 24 hours, used for validity lengths. It must not be used to step from midnight
// to midnight, since a local day can have 23 or 25 hours.
constexpr double kDay = 86400;

// Keeps the order and any repeats, so a comparison also fails on a doubled or misplaced entry.
std::vector<double> datesOf(const Timeline<PlendaEntry>& timeline) {
  std::vector<double> dates;
  for (const auto& entry : timeline.entries) dates.push_back(entry.date);
  return dates;
}

// A ready snapshot in `zone` generated at `now`, valid until `validUntil`
// (seconds), with fresh list summaries until `listsValidUntil` when given.
WidgetSnapshot readySnapshot(const std::string& zone, double now, double validUntil,
                             std::optional<double> listsValidUntil = std::nullopt) {
  auto json = sampleSnapshot();
  member(json, "timeZone") = zone;
  // Times are seconds in these tests and in the entries, but milliseconds in the snapshot's JSON.
  member(json, "generatedAt") = now * 1000.0;
  member(json, "validUntil") = validUntil * 1000.0;
  if (listsValidUntil) {
    member(json, "listsValidUntil") = *listsValidUntil * 1000.0;
  } else {
    // Removed explicitly, so that the sample cannot bring in a summary end that the case did not
    // ask for.
    json.object()->erase("listsValidUntil");
  }
  return decodeSnapshot(json);
}

struct DayListCase {
  const char* name;
  std::string zone;
  double now;
  double validUntil;
  std::optional<double> listsValidUntil;
  std::string list;
  std::vector<double> expected;
};

TEST(WidgetTimeline, EntryDatesAcrossValidityEndsWindowsMonthEndsAndDaylightSaving) {
  const auto shanghai = Calendar::gregorian("Asia/Shanghai");
  const auto berlin = Calendar::gregorian("Europe/Berlin");
  const auto santiago = Calendar::gregorian("America/Santiago");
  // The result is dereferenced without a check, so the cases pass only times that exist in the
  // zone. For 7 September 2025 in Santiago that means 01:00, as midnight is skipped there.
  const auto at = [](const Calendar& calendar, int y, int m, int d, int h = 0, int min = 0) {
    return *calendar.date(y, m, d, h, min);
  };
  const double now = kNow;  // 2026-01-15 12:00 in Shanghai
  // The longest possible run of midnights, 16 to 22 January. The one on the 23rd is less than
  // eight days after now, but the list stops at seven.
  std::vector<double> sevenMidnights{now};
  for (int day = 16; day <= 22; ++day) sevenMidnights.push_back(at(shanghai, 2026, 1, day));

  // Midnights count only if they lie before the end, and the end is added last. With 30 hours from
  // noon on the 15th, the end is 18:00 on the 16th, so just one midnight fits. An end is added
  // only when it is less than eight days ahead. For recent and category lists the earlier of the
  // snapshot's and the summaries' ends applies: 2 and 9 hours give 2. An end already past leaves
  // the single entry for now.
  const DayListCase cases[] = {
      {"ten days of validity: seven midnights, no end entry", "Asia/Shanghai", now, now + 10 * kDay, std::nullopt,
       "day-plenda", sevenMidnights},
      {"30 hours: one midnight and the end",
       "Asia/Shanghai",
       now,
       now + 30 * kHour,
       std::nullopt,
       "day-plenda",
       {now, at(shanghai, 2026, 1, 16), now + 30 * kHour}},
      {"a midnight equal to the end is added once, as the end",
       "Asia/Shanghai",
       now,
       at(shanghai, 2026, 1, 17),
       std::nullopt,
       "day-plenda",
       {now, at(shanghai, 2026, 1, 16), at(shanghai, 2026, 1, 17)}},
      {"the end just inside eight days", "Asia/Shanghai", now, now + 8 * kDay - 0.001, std::nullopt, "day-plenda",
       [&] {
         // One millisecond short of eight days, the end is 11:59:59.999 on the 23rd. It follows
         // the seventh midnight directly, with no entry for the midnight of the 23rd between them.
         auto dates = sevenMidnights;
         dates.push_back(now + 8 * kDay - 0.001);
         return dates;
       }()},
      {"the end exactly eight days ahead is left out", "Asia/Shanghai", now, now + 8 * kDay, std::nullopt, "day-plenda",
       sevenMidnights},
      {"validity already over", "Asia/Shanghai", now, now - 1, std::nullopt, "day-plenda", {now}},
      {"recent ends with its summaries",
       "Asia/Shanghai",
       now,
       now + 3 * kDay,
       now + 5 * kHour,
       "recent",
       {now, now + 5 * kHour}},
      {"summaries fresher than the snapshot end with the snapshot",
       "Asia/Shanghai",
       now,
       now + 2 * kHour,
       now + 9 * kHour,
       "category.work",
       {now, now + 2 * kHour}},
      {"no summary validity: the snapshot's end",
       "Asia/Shanghai",
       now,
       now + 2 * kHour,
       std::nullopt,
       "recent",
       {now, now + 2 * kHour}},
      {"a month end",
       "Asia/Shanghai",
       at(shanghai, 2026, 1, 29, 12),
       at(shanghai, 2026, 1, 29, 12) + 10 * kDay,
       std::nullopt,
       "day-plenda",
       {at(shanghai, 2026, 1, 29, 12), at(shanghai, 2026, 1, 30), at(shanghai, 2026, 1, 31), at(shanghai, 2026, 2, 1),
        at(shanghai, 2026, 2, 2), at(shanghai, 2026, 2, 3), at(shanghai, 2026, 2, 4), at(shanghai, 2026, 2, 5)}},
      {"local midnights across the spring change",
       "Europe/Berlin",
       at(berlin, 2025, 3, 28, 12),
       at(berlin, 2025, 4, 1, 12),
       std::nullopt,
       "day-plenda",
       {at(berlin, 2025, 3, 28, 12), at(berlin, 2025, 3, 29), at(berlin, 2025, 3, 30), at(berlin, 2025, 3, 31),
        at(berlin, 2025, 4, 1), at(berlin, 2025, 4, 1, 12)}},
      {"a skipped midnight: that day starts at 01:00",
       "America/Santiago",
       at(santiago, 2025, 9, 5, 12),
       at(santiago, 2025, 9, 9, 12),
       std::nullopt,
       "day-plenda",
       {at(santiago, 2025, 9, 5, 12), at(santiago, 2025, 9, 6), at(santiago, 2025, 9, 7, 1), at(santiago, 2025, 9, 8),
        at(santiago, 2025, 9, 9), at(santiago, 2025, 9, 9, 12)}},
      {"on the day without midnight the next days still start at 00:00",
       "America/Santiago",
       at(santiago, 2025, 9, 7, 12),
       at(santiago, 2025, 9, 9, 12),
       std::nullopt,
       "day-plenda",
       {at(santiago, 2025, 9, 7, 12), at(santiago, 2025, 9, 8), at(santiago, 2025, 9, 9),
        at(santiago, 2025, 9, 9, 12)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto snapshot =
        shareSnapshot(readySnapshot(c.zone, c.now, c.validUntil, c.listsValidUntil));
    const auto timeline = widgetTimeline(snapshot, c.list, false, true, c.now);
    EXPECT_EQ(datesOf(timeline), c.expected);
    // The reload time depends on now alone. It stays one hour ahead even when entries reach a week
    // further or when validity is already over.
    EXPECT_EQ(timeline.policy, TimelineReloadPolicy::after(c.now + kHour));
    for (const auto& entry : timeline.entries) {
      EXPECT_EQ(entry.selectedListId, c.list);
      EXPECT_FALSE(entry.showExpired);
      EXPECT_TRUE(entry.showAddButton);
      EXPECT_FALSE(entry.preview);
      // The calendar fields must stay unset in list timelines, since these widgets have no view or
      // chosen day.
      EXPECT_FALSE(entry.calendarViewID);
      EXPECT_FALSE(entry.selectedCalendarDateKey);
      EXPECT_EQ(entry.snapshot, snapshot);  // the one snapshot read, shared
    }
  }
  // The Berlin day of the change is 23 hours long; its midnights are local ones.
  EXPECT_EQ(at(berlin, 2025, 3, 31) - at(berlin, 2025, 3, 30), 23 * kHour);
}

TEST(WidgetTimeline, OnlyAReadySnapshotAddsEntries) {
  // Without a snapshot there is still one entry, because the widget needs something to show until
  // the next reload.
  EXPECT_EQ(datesOf(widgetTimeline(nullptr, "day-plenda", true, true, kNow)),
            std::vector<double>{kNow});
  // With the same 30 hours a ready snapshot would give three entries. Locked, it gives one: its
  // content does not change at midnight or at the end of validity.
  auto locked = readySnapshot("Asia/Shanghai", kNow, kNow + 30 * kHour);
  locked.privacyState = "locked";
  const auto timeline = widgetTimeline(shareSnapshot(locked), "day-plenda", true, true, kNow);
  EXPECT_EQ(datesOf(timeline), std::vector<double>{kNow});
  EXPECT_EQ(timeline.policy, TimelineReloadPolicy::after(kNow + kHour));
  EXPECT_EQ(timeline.entries.front().state(), ContentState::locked);
}

struct CalendarCase {
  const char* name;
  double now;
  std::optional<double> validUntil;  // nothing: no snapshot
  std::string privacy;
  std::vector<double> expected;
  // When the timeline should be reloaded, as an absolute time in seconds, not as a delay.
  double reload;
};

TEST(CalendarTimeline, EntryAndReloadDates) {
  const auto shanghai = Calendar::gregorian("Asia/Shanghai");
  const auto at = [&](int d, int h, int min = 0) { return *shanghai.date(2026, 1, d, h, min); };
  // If midnight comes before the end, it gets an entry and also sets the reload, even 14 hours
  // ahead. Otherwise the reload is after an hour, or at the end if that comes sooner: validity
  // until 10:30 reloads at 10:30, not at 11:00. An end that falls on midnight counts as the end,
  // so at 10:00 the reload is at 11:00. Missing, locked or outdated snapshots give one entry and
  // the hourly reload.
  const CalendarCase cases[] = {
      {"no snapshot", at(15, 10), std::nullopt, "ready", {at(15, 10)}, at(15, 11)},
      {"a day of validity: reload at midnight, not after the hour",
       at(15, 10),
       at(16, 10),
       "ready",
       {at(15, 10), at(16, 0), at(16, 10)},
       at(16, 0)},
      {"validity ends before midnight",
       at(15, 10),
       at(15, 10, 30),
       "ready",
       {at(15, 10), at(15, 10, 30)},
       at(15, 10, 30)},
      {"validity ends at midnight: no midnight entry",
       at(15, 10),
       at(16, 0),
       "ready",
       {at(15, 10), at(16, 0)},
       at(15, 11)},
      {"late evening: midnight within the hour",
       at(15, 23, 30),
       at(17, 0),
       "ready",
       {at(15, 23, 30), at(16, 0), at(17, 0)},
       at(16, 0)},
      {"validity over", at(15, 10), at(15, 9), "ready", {at(15, 10)}, at(15, 11)},
      {"locked", at(15, 10), at(16, 10), "locked", {at(15, 10)}, at(15, 11)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stays empty for the case without a snapshot and is passed on like that, so this case takes
    // the same call as the others.
    std::optional<WidgetSnapshot> snapshot;
    if (c.validUntil) {
      snapshot = readySnapshot("Asia/Shanghai", c.now, *c.validUntil);
      snapshot->privacyState = c.privacy;
    }
    const auto timeline = calendarTimeline(shareSnapshot(snapshot), std::nullopt, c.now);
    EXPECT_EQ(datesOf(timeline), c.expected);
    EXPECT_EQ(timeline.policy, TimelineReloadPolicy::after(c.reload));
    // The calendar has no list to choose, so its entries carry a fixed list id and have both
    // display options on.
    for (const auto& entry : timeline.entries) {
      EXPECT_EQ(entry.selectedListId, "day-plenda");
      EXPECT_TRUE(entry.showExpired);
      EXPECT_TRUE(entry.showAddButton);
      EXPECT_FALSE(entry.calendarViewID);
    }
  }
}

TEST(CalendarTimeline, TheMidnightOfADaylightSavingZoneIsTheDaysFirstInstant) {
  const auto santiago = Calendar::gregorian("America/Santiago");
  const double now = *santiago.date(2025, 9, 6, 20);
  const auto timeline = calendarTimeline(
      shareSnapshot(readySnapshot("America/Santiago", now, now + 2 * kDay)), std::nullopt, now);
  const double gapDayStart = *santiago.date(2025, 9, 7, 1);
  // Two days of validity also include the midnight of 8 September, but it gets no entry: the
  // calendar plans just the next one and relies on the reload there for those after it.
  EXPECT_EQ(datesOf(timeline), (std::vector<double>{now, gapDayStart, now + 2 * kDay}));
  EXPECT_EQ(gapDayStart - now, 4 * kHour);  // 20:00 to 24:00, and 24:00 is already 01:00
  EXPECT_EQ(timeline.policy, TimelineReloadPolicy::after(gapDayStart));
}

TEST(CalendarTimeline, ViewIDsAreKeptAsGivenOrDropped) {
  const auto snapshot = shareSnapshot(readySnapshot("Asia/Shanghai", kNow, kNow + kDay));
  const std::string upper = "4F9A1C2E-0B7D-4E11-9C3A-5D6E7F8091AB";
  // The id keeps its upper case in the entry. The loop may run directly over the returned
  // timeline's entries, since its reference to the member keeps the temporary alive.
  for (const auto& entry : calendarTimeline(snapshot, upper, kNow).entries) {
    EXPECT_EQ(entry.calendarViewID, upper);
    EXPECT_FALSE(entry.selectedCalendarDateKey);  // no container, no selection
  }
  // The accepted form is the hyphenated one alone; the same digits without hyphens or in braces
  // are refused. A refused id is dropped, and the entries are still produced.
  for (const auto& bad : {std::string("4f9a1c2e0b7d4e119c3a5d6e7f8091ab"), std::string("{" + upper + "}"),
                          std::string(""), std::string("view")}) {
    for (const auto& entry : calendarTimeline(snapshot, bad, kNow).entries) {
      EXPECT_FALSE(entry.calendarViewID) << bad;
      EXPECT_FALSE(entry.selectedCalendarDateKey) << bad;
    }
  }
}

TEST(PreviewEntry, IsAReadySampleOfTheDeviceDay) {
  ScopedEnvironment environment;
  // Has to be set before the preview is built, which takes its zone from the device. At kNow it is
  // already the 15th in Shanghai but still the 14th in New York, so a wrong zone shows up as a
  // wrong date.
  environment.set("TZ", "America/New_York");
  const double now = kNow;  // 2026-01-14 23:00 in New York
  const auto entry = PlendaProvider::previewEntry(now);
  EXPECT_EQ(entry.date, now);
  EXPECT_TRUE(entry.preview);
  EXPECT_EQ(entry.selectedListId, "day-plenda");
  EXPECT_TRUE(entry.showExpired);
  EXPECT_TRUE(entry.showAddButton);
  EXPECT_FALSE(entry.calendarViewID);
  ASSERT_TRUE(entry.snapshot);
  const auto& snapshot = *entry.snapshot;
  EXPECT_EQ(snapshot.timeZone, "America/New_York");
  EXPECT_EQ(snapshot.today, "2026-01-14");
  EXPECT_EQ(snapshot.accountKey, "preview");
  EXPECT_EQ(snapshot.generatedAt, kNowMs);
  // Valid for 24 hours from now, which keeps the sample in the ready state checked below.
  EXPECT_EQ(snapshot.validUntil, kNowMs + 86400000.0);
  EXPECT_EQ(snapshot.weekStartDay, 1);
  EXPECT_FALSE(snapshot.listOptions || snapshot.lists || snapshot.listsValidUntil || snapshot.tomato);
  ASSERT_EQ(snapshot.days.size(), 1u);
  const auto& day = snapshot.days.front();
  EXPECT_EQ(day.date, "2026-01-14");
  EXPECT_EQ(day.dayPlendaTasks, day.calendarTasks);
  ASSERT_EQ(day.dayPlendaTasks.size(), 3u);
  EXPECT_EQ(day.dayPlendaTasks[1].title, "留一点时间给自己");
  EXPECT_EQ(day.dayPlendaTasks[1].color, "#8b68cc");
  EXPECT_TRUE(day.dayPlendaTasks[2].complete);
  // Without tokens the rows cannot offer a working toggle, so a tap in the preview has no task to
  // change.
  for (const auto& task : day.dayPlendaTasks) EXPECT_FALSE(task.actionToken);
  EXPECT_EQ(entry.state(), ContentState::ready);
  // The day list is found although the snapshot has no lists, because its tasks come from the day
  // itself.
  EXPECT_EQ(entry.selectedList()->tasks.size(), 3u);
}

}  // namespace
