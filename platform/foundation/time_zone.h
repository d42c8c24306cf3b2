#pragma once

#include <string>
#include <string_view>

namespace platform::foundation {

// The device's current time-zone identifier: TZ with a leading ':' dropped
// (a path into a zoneinfo folder gives the part after "zoneinfo/"), else the
// target of the /etc/localtime link, else "UTC". Read on every call, so a
// test can change TZ.
std::string deviceTimeZoneIdentifier();

// The zone that calendars and date formatters use for an identifier: the
// identifier itself when ICU knows a zone by it, else (an empty or unknown
// identifier) the device's current zone.
std::string timeZoneIdentifierOrDevice(std::string_view identifier);

}  // namespace platform::foundation
