#pragma once

#include <string>
#include <string_view>

namespace platform::foundation {

// A fresh random (version 4) UUID in its 36-character textual form,
// 8-4-4-4-12 hexadecimal digits with hyphens, in lower case.
std::string randomUUIDString();

// Whether a text is a UUID in that textual form, in either letter case:
// 36 characters, hexadecimal digits in groups of 8-4-4-4-12 joined by hyphens.
bool isCanonicalUUID(std::string_view text);

}  // namespace platform::foundation
