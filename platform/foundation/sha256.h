#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::foundation {

// The SHA-256 digest (FIPS 180-4) of some bytes.
std::array<std::uint8_t, 32> sha256(std::string_view bytes);

// The digest as lowercase hexadecimal text: 64 characters, two per digest
// byte in digest order, no separator.
std::string sha256Hex(std::string_view bytes);

// Whether a text has the form of sha256Hex: exactly 64 characters, each one
// of 0-9 and a-f (an upper-case letter does not pass). Account keys and the
// ids derived from them have this form.
bool isSHA256Hex(std::string_view text);

}  // namespace platform::foundation
