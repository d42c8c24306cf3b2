#include "platform/foundation/sha256.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace platform::foundation {

std::array<std::uint8_t, 32> sha256(std::string_view bytes) {
  std::array<std::uint8_t, 32> digest{};
  unsigned int length = 0;
  // Hashing in memory with a built-in digest cannot fail short of memory
  // exhaustion; a digest we cannot compute must never be mistaken for one.
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size()) {
    std::abort();
  }
  return digest;
}

}  // namespace platform::foundation
