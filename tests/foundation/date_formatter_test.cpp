/*
 * Checks that DateFormatter makes its text from a skeleton, a locale and a zone, and that the
 * device's settings fill in for an empty locale or an unknown zone. A skeleton such as MMdd names
 * only the wanted fields; the locale decides their order, separators and names. Tests of a
 * fallback set the environment first, to values that make a wrong fallback change the text.
 */
#include "platform/foundation/date_formatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/foundation/locale.h"
#include "tests/support/scoped_environment.h"

namespace {

using platform::foundation::DateFormatter;
using platform::foundation::deviceLocaleIdentifier;
using platform::foundation::resolvedLocaleIdentifier;
using plenda::testing::ScopedEnvironment;

// 2025-03-10 12:00 in Shanghai.
constexpr double kMarchTenth = 1741579200;

// A device whose dates are Chinese, so that a fallback to the device's
// locale would show.
void setChineseDevice(ScopedEnvironment& env) {
  // LC_ALL and LC_TIME are looked at before LANG, so either one left set could hide the Chinese
  // LANG.
  env.unset("LC_ALL");
  env.unset("LC_TIME");
  env.set("LANG", "zh_CN.UTF-8");
}

TEST(DateFormatter, SkeletonsTakeTheLocalesOrderSeparatorsAndNames) {
  struct Case {
    const char* locale;
    const char* monthDay;
    const char* yearMonth;
  };
  // zh_CN and en_US give the same numeric date, so the month's name is what separates them. The
  // two German cases show that a bare language and a hyphenated identifier are understood as well.
  for (const auto& [locale, monthDay, yearMonth] :
       {Case{"zh_CN", "03/10", "2025年3月"}, Case{"en_US", "03/10", "March 2025"},
        Case{"de", "10.03.", "März 2025"}, Case{"de-DE", "10.03.", "März 2025"}}) {
    EXPECT_EQ(DateFormatter("MMdd", locale, "Asia/Shanghai").string(kMarchTenth), monthDay)
        << locale;
    EXPECT_EQ(DateFormatter("yMMMM", locale, "Asia/Shanghai").string(kMarchTenth), yearMonth)
        << locale;
  }
}

TEST(DateFormatter, AnUnknownLocaleFormatsAsTheRootLocaleNotAsTheDevice) {
  ScopedEnvironment env;
  setChineseDevice(env);
  const DateFormatter root("MMdd", "root", "Asia/Shanghai");
  // The hyphen belongs to the root locale; the device's zh_CN would give 03/10.
  EXPECT_EQ(root.string(kMarchTenth), "03-10");
  // The length 5 keeps the NUL inside the fourth text, which would otherwise be cut to the known
  // language zh.
  for (const std::string& id : {std::string("xx_YY"), std::string("tlh"), std::string("!!!"),
                                std::string("zh\0CN", 5), std::string(300, 'a')}) {
    EXPECT_EQ(resolvedLocaleIdentifier(id), "root") << id;
    EXPECT_EQ(DateFormatter("MMdd", id, "Asia/Shanghai").string(kMarchTenth), "03-10") << id;
    EXPECT_EQ(DateFormatter("yMMMM", id, "Asia/Shanghai").pattern(),
              DateFormatter("yMMMM", "root", "Asia/Shanghai").pattern());
  }
  // A known language with an unknown region keeps its language.
  EXPECT_EQ(DateFormatter("MMdd", "de_XX", "Asia/Shanghai").string(kMarchTenth), "10.03.");
  // No identifier at all is the device's locale.
  EXPECT_EQ(DateFormatter("yMMMM", "", "Asia/Shanghai").string(kMarchTenth), "2025年3月");
}

TEST(DateFormatter, DatesAreTakenInTheFormattersZone) {
  ScopedEnvironment env;
  env.set("TZ", "America/New_York");
  // 2025-03-09 20:00 UTC is already the tenth in Shanghai.
  const double evening = 1741550400;
  EXPECT_EQ(DateFormatter("MMdd", "en_US", "Asia/Shanghai").string(evening), "03/10");
  EXPECT_EQ(DateFormatter("MMdd", "en_US", "UTC").string(evening), "03/09");
  // An unknown zone is the device's: 2025-03-10 02:00 UTC is still the ninth in New York.
  EXPECT_EQ(DateFormatter("MMdd", "en_US", "No/Such_Zone").string(kMarchTenth - 2 * 3600), "03/09");
  // This instant is 02:00 on the tenth in UTC but 22:00 on the ninth in New York, so the check
  // above tells the device's zone from a fallback to UTC.
  EXPECT_EQ(DateFormatter("MMdd", "en_US", "UTC").string(kMarchTenth - 2 * 3600), "03/10");
  const DateFormatter formatter("MMdd", "en_US", "UTC");
  // An instant that cannot be dated gives an empty text and no exception; 1e300 is finite but far
  // out of range.
  EXPECT_EQ(formatter.string(NAN), "");
  EXPECT_EQ(formatter.string(INFINITY), "");
  EXPECT_EQ(formatter.string(1e300), "");
}

TEST(DeviceLocale, ComesFromTheTimeVariablesInTheirOrder) {
  struct Case {
    // A null pointer means the variable is unset and "" that it is set to nothing. The second case
    // expects an empty LC_ALL to be passed over in favour of LC_TIME.
    const char* all;
    const char* time;
    const char* lang;
    const char* expected;
  };
  for (const auto& [all, time, lang, expected] : {
           Case{"de_DE.UTF-8", "en_US", "zh_CN", "de_DE"},
           Case{"", "en_US.UTF-8", "zh_CN", "en_US"},
           Case{nullptr, nullptr, "zh_CN.UTF-8", "zh_CN"},
           Case{nullptr, nullptr, "C.UTF-8", "en_US_POSIX"},
           Case{"POSIX", nullptr, "zh_CN", "en_US_POSIX"},
           Case{nullptr, nullptr, nullptr, "en_US_POSIX"},
           Case{nullptr, nullptr, "xx_YY.UTF-8", "root"},
       }) {
    ScopedEnvironment env;
    const auto put = [&env](const char* name, const char* value) {
      if (value) {
        env.set(name, value);
      } else {
        env.unset(name);
      }
    };
    put("LC_ALL", all);
    put("LC_TIME", time);
    put("LANG", lang);
    // Streaming a null char pointer is undefined, so an unset variable is shown as a dash.
    EXPECT_EQ(deviceLocaleIdentifier(), expected)
        << (all ? all : "-") << " " << (time ? time : "-") << " " << (lang ? lang : "-");
  }
}

}  // namespace
