#pragma once

#include <string>
#include <string_view>

namespace platform::foundation {

// The device's locale for dates, as ICU names it: the first of LC_ALL,
// LC_TIME and LANG that is set and not empty, without its code set
// ("zh_CN.UTF-8" is "zh_CN"); "C" and "POSIX", or none set, are
// "en_US_POSIX". Read on every call, so a test can change the variables.
std::string deviceLocaleIdentifier();

// The locale that ICU formats with for an identifier: its canonical form
// ("de-DE" and "de_DE.UTF-8" are "de_DE") when ICU has data for its language,
// else the root locale, "root" (never the device's locale in its place). An
// empty identifier means the device's locale.
std::string resolvedLocaleIdentifier(std::string_view identifier);

}  // namespace platform::foundation
