/*
 * Generates and formats through libuuid; the buffer's 37th character is the terminator, left out.
 */
#include "platform/foundation/uuid.h"

#include <uuid/uuid.h>

namespace platform::foundation {

std::string randomUUIDString() {
  uuid_t value;
  uuid_generate_random(value);
  char text[37];
  uuid_unparse_lower(value, text);
  return std::string(text, 36);
}

}  // namespace platform::foundation
