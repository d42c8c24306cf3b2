/*
 * Makes UUID text with libuuid and checks the form of such text, leaving version and variant
 * digits unexamined.
 */
#include "platform/foundation/uuid.h"

#include <uuid/uuid.h>

namespace platform::foundation {

std::string randomUUIDString() {
  uuid_t value;
  uuid_generate_random(value);
  // The 37th byte takes the terminating NUL, which the returned string leaves out.
  char text[37];
  uuid_unparse_lower(value, text);
  return std::string(text, 36);
}

bool isCanonicalUUID(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Hyphens follow each group: 8, then 8+1+4 = 13, 18, 23.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

}  // namespace platform::foundation
