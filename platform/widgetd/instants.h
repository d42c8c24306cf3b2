#pragma once

#include <string>

namespace platform::widgetd {

// "2026-01-15T04:00:00.250Z": an instant (seconds since 1970) for the log.
std::string instantText(double seconds);

// The instant as PLATFORM_NOW carries it: seconds with six decimals.
std::string fixedNowText(double seconds);

}  // namespace platform::widgetd
