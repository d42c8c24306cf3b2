#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform::foundation {

// Text here is UTF-8 bytes (isValidUTF8, in utf8.h, tells whether it is);
// these need ICU's character data and break rules.

// The number of user-perceived characters (extended grapheme clusters), not
// bytes or code points. Nothing for text that is not valid UTF-8.
std::optional<std::size_t> characterCount(std::string_view text);

// The last `count` user-perceived characters of the text: all of it when it
// has fewer; text that is not valid UTF-8 is given back unchanged.
std::string_view lastCharacters(std::string_view text, std::size_t count);

// Whether any Unicode scalar of the text is a control character (general
// category Cc, such as line feed or tab) or a format character (Cf, such as
// the zero-width joiner or the byte order mark). Text that is not valid UTF-8
// counts as containing one.
bool containsControlOrFormatCharacter(std::string_view text);

}  // namespace platform::foundation
