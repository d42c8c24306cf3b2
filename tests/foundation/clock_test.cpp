/*
 * Covers where the current time and the device's zone come from: PLATFORM_NOW and TZ. The
 * variables change between calls within one test, so now and deviceTimeZoneIdentifier have to read
 * them anew.
 */
#include "platform/foundation/clock.h"

#include <gtest/gtest.h>

#include "platform/foundation/time_zone.h"
#include "tests/support/scoped_environment.h"

namespace {

using platform::foundation::parseFixedNow;
using plenda::testing::ScopedEnvironment;

TEST(Clock, FixedNowAcceptsOnlyPlainFiniteNumbers) {
  EXPECT_EQ(parseFixedNow("1768449600"), 1768449600.0);
  EXPECT_EQ(parseFixedNow("1768449600.25"), 1768449600.25);
  EXPECT_EQ(parseFixedNow("-5"), -5.0);
  // strtod alone would take several of these, such as " 1", "1e3", "nan" and "0x10", and would
  // stop early in "12abc".
  for (const char* bad : {"", " 1", "1 ", "1e3", "nan", "inf", "0x10", "12abc", "+1"}) {
    EXPECT_FALSE(parseFixedNow(bad)) << bad;
  }
}

TEST(Clock, PlatformNowFixesTheClock) {
  ScopedEnvironment env;
  env.set("PLATFORM_NOW", "1000.5");
  EXPECT_EQ(platform::foundation::now(), 1000.5);
  env.set("PLATFORM_NOW", "garbage");
  // An unreadable value leaves the real clock in use; 1.7e9 is in November 2023, which the
  // machine's clock must have passed.
  EXPECT_GT(platform::foundation::now(), 1.7e9);
}

TEST(DeviceTimeZone, ComesFromTzWithoutItsColonOrZoneinfoPrefix) {
  ScopedEnvironment env;
  env.set("TZ", "Asia/Tokyo");
  EXPECT_EQ(platform::foundation::deviceTimeZoneIdentifier(), "Asia/Tokyo");
  env.set("TZ", ":Europe/Paris");
  EXPECT_EQ(platform::foundation::deviceTimeZoneIdentifier(), "Europe/Paris");
  env.set("TZ", ":/usr/share/zoneinfo/America/New_York");
  EXPECT_EQ(platform::foundation::deviceTimeZoneIdentifier(), "America/New_York");
  // Without TZ the answer depends on the machine, so only its not being empty can be checked.
  env.unset("TZ");
  EXPECT_FALSE(platform::foundation::deviceTimeZoneIdentifier().empty());
}

}  // namespace
