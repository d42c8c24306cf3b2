#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/sha256.h"
#include "platform/foundation/uuid.h"

namespace {

std::string hex(const std::array<std::uint8_t, 32>& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const auto byte : digest) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

TEST(Sha256, MatchesKnownDigests) {
  using platform::foundation::sha256;
  EXPECT_EQ(hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(hex(sha256("番茄")), "516f6a50c4a8e39c2e1d050363336e2a2222d07664205fb400880b5c020025c4");
  // Bytes after an embedded NUL count.
  EXPECT_NE(sha256(std::string_view("a\0b", 3)), sha256("a"));
}

TEST(RandomUUID, IsAFreshLowercaseVersion4UUID) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const auto uuid = platform::foundation::randomUUIDString();
    ASSERT_EQ(uuid.size(), 36u);
    for (std::size_t j = 0; j < uuid.size(); ++j) {
      if (j == 8 || j == 13 || j == 18 || j == 23) {
        EXPECT_EQ(uuid[j], '-') << uuid;
      } else {
        EXPECT_TRUE((uuid[j] >= '0' && uuid[j] <= '9') || (uuid[j] >= 'a' && uuid[j] <= 'f')) << uuid;
      }
    }
    EXPECT_EQ(uuid[14], '4') << uuid;
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
