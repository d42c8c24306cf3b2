/*
 * Pins down how Calendar turns instants, given in seconds since 1970 UTC, into fields and back. A
 * calendar is built with a zone, and components, startOfDay, date and dateByAdding then work in
 * that zone. The expected instants are fixed numbers picked at daylight-saving changes, month ends
 * and the edge of the range, so the results do not depend on the day the tests run.
 */
#include "platform/foundation/calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/scoped_environment.h"

namespace {

using platform::foundation::Calendar;
using platform::foundation::CalendarUnit;
using plenda::testing::ScopedEnvironment;

TEST(Calendar, UnknownZoneFallsBackToTheDeviceZone) {
  ScopedEnvironment env;
  env.set("TZ", "Europe/Berlin");
  // The explicit length 15 keeps the NUL and the x after it. Without it the string would end at
  // the NUL and be the valid zone Asia/Shanghai, and no fallback would happen.
  const std::string withNul("Asia/Shanghai\0x", 15);
  for (const std::string& id : {std::string("No/Such_Zone"), std::string("Etc/Unknown"), withNul, std::string()}) {
    const auto calendar = Calendar::gregorian(id);
    EXPECT_EQ(calendar.timeZoneIdentifier(), "Europe/Berlin") << id;
    // 2026-01-31 23:30 UTC is already February in Berlin.
    EXPECT_EQ(calendar.components(1769902200.0)->month, 2);
  }
  EXPECT_EQ(Calendar::gregorian("Asia/Shanghai").timeZoneIdentifier(), "Asia/Shanghai");
}

TEST(Calendar, ComponentsAreTakenInTheCalendarsZone) {
  // 2026-01-31 16:30 UTC is 2026-02-01 00:30 eight hours east.
  const auto parts = Calendar::gregorian("Asia/Shanghai").components(1769877000.0);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->year, 2026);
  EXPECT_EQ(parts->month, 2);
  EXPECT_EQ(parts->day, 1);
  EXPECT_EQ(parts->hour, 0);
  EXPECT_EQ(parts->minute, 30);
  EXPECT_EQ(parts->weekday, 1);  // a Sunday
  // The same instant is still 16:30 on 31 January in UTC, so only the zone moves the day.
  EXPECT_EQ(Calendar::gregorian("UTC").components(1769877000.0)->day, 31);
}

TEST(Calendar, StartOfDayIsTheFirstInstantThatExists) {
  // Sao Paulo skipped 00:00-01:00 on 2018-11-04: the day starts at 01:00 -02.
  EXPECT_EQ(Calendar::gregorian("America/Sao_Paulo").startOfDay(1541332800.0), 1541300400.0);
  // Havana repeated 00:00-01:00 on 2023-11-05: the day starts at the first midnight.
  const auto havana = Calendar::gregorian("America/Havana");
  // 1699156800 is 04:00 UTC, midnight at -04; the repeated midnight at -05 comes 3600 seconds
  // later and must not be chosen.
  EXPECT_EQ(havana.startOfDay(1699185600.0), 1699156800.0);
  EXPECT_EQ(havana.date(2023, 11, 5), 1699156800.0);
  EXPECT_EQ(Calendar::gregorian("America/Sao_Paulo").date(2018, 11, 4), 1541300400.0);
}

TEST(Calendar, DatesRollOverLikeALenientCalendar) {
  const auto utc = Calendar::gregorian("UTC");
  EXPECT_EQ(utc.date(2026, 13, 1), utc.date(2027, 1, 1));
  EXPECT_EQ(utc.date(2026, 3, 0), utc.date(2026, 2, 28));
  // The day is cut to the month's length: 31 January plus one month is 28 February, where rolling
  // over would give 3 March.
  EXPECT_EQ(utc.dateByAdding(CalendarUnit::month, 1, *utc.date(2026, 1, 31)), utc.date(2026, 2, 28));
  EXPECT_EQ(utc.dateByAdding(CalendarUnit::day, 1, *utc.date(2024, 2, 28)), utc.date(2024, 2, 29));
  EXPECT_EQ(utc.daysInMonth(*utc.date(2024, 2, 10)), 29);
  EXPECT_EQ(utc.daysInMonth(*utc.date(2100, 2, 10)), 28);
}

TEST(Calendar, AddingADayKeepsTheWallTimeAcrossATransition) {
  const auto paris = Calendar::gregorian("Europe/Paris");
  const double before = *paris.date(2026, 3, 28, 12);
  const double after = *paris.dateByAdding(CalendarUnit::day, 1, before);
  // Clocks in Paris go from 02:00 to 03:00 on 2026-03-29, so noon to noon is 23 hours; adding a
  // flat 86400 seconds would land on 13:00.
  EXPECT_EQ(after - before, 23 * 3600.0);
  EXPECT_EQ(paris.components(after)->hour, 12);
}

TEST(Calendar, FirstWeekdayIsSettable) {
  auto calendar = Calendar::gregorian("UTC");
  EXPECT_EQ(calendar.firstWeekday(), 1);
  calendar.setFirstWeekday(2);
  EXPECT_EQ(calendar.firstWeekday(), 2);
  // 9 is no weekday: the call is ignored and the earlier 2 stays.
  calendar.setFirstWeekday(9);
  EXPECT_EQ(calendar.firstWeekday(), 2);
  const Calendar copy = calendar;
  EXPECT_EQ(copy.firstWeekday(), 2);
}

TEST(Calendar, InstantsItCannotPlaceGiveNothing) {
  const auto calendar = Calendar::gregorian("UTC");
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e300, -1e300, 1e15}) {
    EXPECT_FALSE(calendar.components(bad)) << bad;
    EXPECT_FALSE(calendar.startOfDay(bad)) << bad;
    EXPECT_FALSE(calendar.dateByAdding(CalendarUnit::day, 1, bad)) << bad;
  }
  // 1e14 seconds, some three million years, still has a date, while 1e15 above has none; the limit
  // lies between them.
  EXPECT_TRUE(calendar.components(1e14));
}

TEST(Calendar, ChineseCalendarKnowsLeapMonths) {
  const auto chinese = Calendar(Calendar::Identifier::chinese, "Asia/Shanghai");
  // 2023-03-22 was the first day of the leap second month.
  const auto parts = chinese.components(1679414400.0 + 8 * 3600);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->month, 2);
  EXPECT_EQ(parts->day, 1);
  // The ordinary second month has the number 2 as well, so only this flag tells the two apart.
  EXPECT_TRUE(parts->isLeapMonth);
}

}  // namespace
