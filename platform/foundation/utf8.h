#pragma once

#include <string>
#include <string_view>

namespace platform::foundation {

// Whether the bytes are well-formed UTF-8: every character in its shortest
// form, no surrogate halves, nothing past U+10FFFF, none cut short.
bool isValidUTF8(std::string_view text);

// The text with its control bytes (below 0x20, and 0x7f) made spaces: one
// line however it was made, for standard error or a log.
std::string oneLine(std::string_view text);

}  // namespace platform::foundation
