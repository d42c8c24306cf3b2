#pragma once

#include <string>

namespace platform::foundation {

// A fresh random (version 4) UUID in its 36-character textual form,
// 8-4-4-4-12 hexadecimal digits with hyphens, in lower case.
std::string randomUUIDString();

}  // namespace platform::foundation
