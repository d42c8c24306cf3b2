#pragma once

#include <string_view>

namespace platform::foundation {

// Whether the bytes are well-formed UTF-8: every character in its shortest
// form, no surrogate halves, nothing past U+10FFFF, none cut short.
bool isValidUTF8(std::string_view text);

}  // namespace platform::foundation
