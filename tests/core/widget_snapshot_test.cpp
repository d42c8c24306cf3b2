/*
 * Checks the questions a decoded snapshot answers about itself: date keys and calendar in its own
 * zone, the day for a given time, whether it holds an action token, and the interval of a running
 * focus phase. Each snapshot test decodes the sample afresh and then changes fields directly,
 * which allows values the store might refuse. The focus timer cases need no document and fill the
 * structure by hand.
 */
#include "widgets/core/widget_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/scoped_environment.h"
#include "tests/support/snapshot_fixture.h"
#include "widgets/core/snapshot_decoder.h"

namespace {

using plenda::WidgetSnapshot;
using plenda::WidgetTask;
using plenda::WidgetTomatoSnapshot;
using namespace plenda::testing;

// The optional is dereferenced unchecked, so the sample must decode. Each caller gets its own
// snapshot to change.
WidgetSnapshot sample() { return *plenda::decodeWidgetSnapshot(dumpJSON(sampleSnapshot())); }

TEST(WidgetSnapshot, DateKeysAreTakenInTheSnapshotsZone) {
  auto snapshot = sample();
  snapshot.timeZone = "Asia/Shanghai";
  // 16:30 UTC on the 31st of January is already the 1st of February at +8.
  EXPECT_EQ(snapshot.dateKey(1769877000.0), "2026-02-01");
  snapshot.timeZone = "UTC";
  EXPECT_EQ(snapshot.dateKey(1769877000.0), "2026-01-31");
  // A time that is not finite or lies far beyond the calendar gives a key of zeros, which matches
  // no real day.
  EXPECT_EQ(snapshot.dateKey(std::numeric_limits<double>::quiet_NaN()), "0000-00-00");
  EXPECT_EQ(snapshot.dateKey(1e300), "0000-00-00");
}

TEST(WidgetSnapshot, UnknownZoneUsesTheDeviceZone) {
  ScopedEnvironment env;
  env.set("TZ", "America/New_York");
  auto snapshot = sample();
  snapshot.timeZone = "Mars/Olympus";
  EXPECT_EQ(snapshot.calendar().timeZoneIdentifier(), "America/New_York");
  // New York is five hours behind UTC in winter, so this is 19:30 on the 31st. A fallback to UTC
  // instead of the device zone would give 2026-02-01.
  EXPECT_EQ(snapshot.dateKey(1769877000.0 + 8 * 3600), "2026-01-31");  // 00:30 UTC is still the 31st in New York
}

TEST(WidgetSnapshot, OnlyWeekStartDayOneStartsWeeksOnMonday) {
  auto snapshot = sample();
  for (const std::int64_t value : {0LL, 2LL, 7LL, -1LL, 1LL}) {
    snapshot.weekStartDay = value;
    // Weekdays count from Sunday as 1, so 2 is Monday. Any tested value other than 1, even 7 or a
    // negative one, starts the week on Sunday.
    EXPECT_EQ(snapshot.calendar().firstWeekday(), value == 1 ? 2 : 1) << value;
  }
}

TEST(WidgetSnapshot, DayLookupTakesTheFirstMatch) {
  auto snapshot = sample();
  auto duplicate = snapshot.days[0];
  // The copy keeps the date and differs only in its total, so the total tells which of the two was
  // found.
  duplicate.dayPlendaTotal = 99;
  snapshot.days.push_back(duplicate);
  EXPECT_EQ(snapshot.day(kNow)->dayPlendaTotal, 1);
  EXPECT_EQ(snapshot.day(kNow + 86400)->date, "2026-01-16");
  // A time whose date is not among the days gives an empty result, not the nearest day.
  EXPECT_FALSE(snapshot.day(kNow + 3 * 86400));
}

TEST(WidgetSnapshot, ActionTokenSearchCoversEveryTaskArray) {
  auto snapshot = sample();
  EXPECT_TRUE(snapshot.containsActionToken("tok-1"));
  // Tokens must match whole; the beginning of an existing one is not enough.
  EXPECT_FALSE(snapshot.containsActionToken("tok"));

  WidgetTask emptyToken;
  emptyToken.actionToken = "";
  snapshot.days[1].calendarTasks.push_back(emptyToken);
  EXPECT_FALSE(snapshot.containsActionToken(""));

  WidgetTask hidden;
  hidden.actionToken = "only-without-expired";
  // This token exists only in the list's withoutExpired part, so a search of the other task arrays
  // alone would miss it.
  snapshot.lists->at(0).withoutExpired->tasks.push_back(hidden);
  EXPECT_TRUE(snapshot.containsActionToken("only-without-expired"));

  WidgetTask calendarOnly;
  calendarOnly.actionToken = "calendar";
  snapshot.days[1].calendarTasks.push_back(calendarOnly);
  EXPECT_TRUE(snapshot.containsActionToken("calendar"));
}

TEST(WidgetTomatoSnapshot, IntervalOfTheRunningPhase) {
  struct Case {
    const char* status;
    std::int64_t duration;
    std::optional<double> endsAt;
    std::optional<plenda::DateInterval> expected;
  };
  // endsAt is in milliseconds and the interval in seconds: 1000000 ms is 1000 s, and 300 s earlier
  // gives 700. An unfamiliar status still counts as running, while "default" does not. A duration
  // of zero or less, or an end that is missing or not finite, gives no interval.
  const Case cases[] = {
      {"startRestTime", 300, 1000000.0, plenda::DateInterval{700, 1000}},
      {"startTomatoTime", 300, 1000000.0, plenda::DateInterval{700, 1000}},
      {"somethingElse", 1, 2000.0, plenda::DateInterval{1, 2}},
      {"startRestTime", 0, 1000000.0, std::nullopt},
      {"startRestTime", -5, 1000000.0, std::nullopt},
      {"startRestTime", 300, std::nullopt, std::nullopt},
      {"startRestTime", 300, std::numeric_limits<double>::infinity(), std::nullopt},
      {"startRestTime", 300, std::nan(""), std::nullopt},
      {"default", 300, 1000000.0, std::nullopt},
  };
  for (const auto& c : cases) {
    WidgetTomatoSnapshot tomato;
    tomato.status = c.status;
    tomato.durationSeconds = c.duration;
    tomato.endsAt = c.endsAt;
    EXPECT_EQ(tomato.interval(), c.expected) << c.status << " " << c.duration;
  }
}

}  // namespace
