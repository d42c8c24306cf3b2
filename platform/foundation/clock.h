#pragma once

#include <optional>
#include <string_view>

namespace platform::foundation {

// Instants are seconds since 1970-01-01 00:00 UTC, as doubles.

// The current instant: PLATFORM_NOW when it holds a finite number of seconds
// (fractions allowed), else the system clock.
double now();

// Reads a PLATFORM_NOW-style text: a whole decimal number of seconds with an
// optional fraction and sign, nothing else. Non-finite or malformed texts give
// nothing.
std::optional<double> parseFixedNow(std::string_view text);

}  // namespace platform::foundation
