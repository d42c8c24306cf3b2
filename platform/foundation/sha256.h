#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace platform::foundation {

// The SHA-256 digest (FIPS 180-4) of some bytes.
std::array<std::uint8_t, 32> sha256(std::string_view bytes);

}  // namespace platform::foundation
