/*
 * An instant in seconds becomes either a UTC date with milliseconds or plain decimal seconds.
 */
#include "platform/widgetd/instants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform::widgetd {

std::string instantText(double seconds) {
  if (!std::isfinite(seconds) || std::abs(seconds) > 1e12) return "an invalid date";
  // Floor keeps the fraction positive before 1970: -0.25 becomes second -1 plus 750 ms.
  const double whole = std::floor(seconds);
  const auto time = static_cast<std::time_t>(whole);
  std::tm parts{};
  ::gmtime_r(&time, &parts);
  // A fraction of 0.9996 rounds to 1000, which needs a fourth digit, so it is held at 999.
  const int milliseconds = std::min(999, static_cast<int>(std::lround((seconds - whole) * 1000)));
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                milliseconds);
  return text;
}

std::string fixedNowText(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  return text;
}

}  // namespace platform::widgetd
