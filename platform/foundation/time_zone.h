#pragma once

#include <string>

namespace platform::foundation {

// The device's current time-zone identifier: TZ with a leading ':' dropped
// (a path into a zoneinfo folder gives the part after "zoneinfo/"), else the
// target of the /etc/localtime link, else "UTC". Read on every call, so a
// test can change TZ.
std::string deviceTimeZoneIdentifier();

}  // namespace platform::foundation
