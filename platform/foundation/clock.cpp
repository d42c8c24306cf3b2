/*
 * Supplies the current time in seconds, letting an environment variable that is read on each call
 * stand in for the system clock.
 */
#include "platform/foundation/clock.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace platform::foundation {

std::optional<double> parseFixedNow(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto* begin = text.data();
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
  // Requiring the whole text to be used refuses "12.5s" and "1e3"; the last test refuses "inf" and
  // "nan".
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

double now() {
  if (const char* fixed = std::getenv("PLATFORM_NOW")) {
    if (auto value = parseFixedNow(fixed)) return *value;
  }
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(sinceEpoch).count();
}

}  // namespace platform::foundation
