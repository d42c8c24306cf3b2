/*
 * Checks the SHA-256 and UUID helpers in pairs: one function makes a text and another recognises
 * its form. The digests are compared with fixed known values, while random UUIDs can only be
 * checked for their shape and for not repeating. The recognisers look at form alone, and differ in
 * that uppercase digits are refused in a digest and accepted in a UUID.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/sha256.h"
#include "platform/foundation/uuid.h"

namespace {

TEST(Sha256, MatchesKnownDigests) {
  using platform::foundation::sha256;
  using platform::foundation::sha256Hex;
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256Hex("番茄"), "516f6a50c4a8e39c2e1d050363336e2a2222d07664205fb400880b5c020025c4");
  // The raw digest holds bytes, not digits: its first byte 0xba is the leading "ba" of the hex
  // form above.
  EXPECT_EQ(sha256(std::string_view("abc"))[0], 0xba);
  // Bytes after an embedded NUL count.
  EXPECT_NE(sha256(std::string_view("a\0b", 3)), sha256("a"));
}

TEST(Sha256, HexNamesAreSixtyFourLowercaseDigits) {
  using platform::foundation::sha256Hex;
  // 64 + 13 = 77 bytes, more than one 64-byte SHA-256 block, still give a name of 64 digits.
  const auto name = sha256Hex(std::string(64, 'a') + "category.work");
  EXPECT_EQ(name.size(), 64u);
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(sha256Hex("category.Work"), sha256Hex("category.work"));
}

TEST(Sha256, TheHexFormIsExactlySixtyFourLowercaseDigits) {
  using platform::foundation::isSHA256Hex;
  EXPECT_TRUE(isSHA256Hex(platform::foundation::sha256Hex("key")));
  EXPECT_TRUE(isSHA256Hex(std::string(64, '0')));
  // Four of these have the right length of 64 and fail only on their last character, so a check of
  // the length alone would let them through.
  const std::string refused[] = {std::string(63, 'a'),
                                 std::string(65, 'a'),
                                 std::string(63, 'a') + "A",
                                 std::string(63, 'a') + "g",
                                 std::string(63, 'a') + " ",
                                 std::string(63, 'a') + std::string(1, '\0'),
                                 ""};
  for (const auto& text : refused) EXPECT_FALSE(isSHA256Hex(text)) << text;
}

TEST(RandomUUID, IsAFreshLowercaseVersion4UUID) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const auto uuid = platform::foundation::randomUUIDString();
    // The checks below index up to position 23 and beyond, so a wrong length has to end the test
    // here.
    ASSERT_EQ(uuid.size(), 36u);
    for (std::size_t j = 0; j < uuid.size(); ++j) {
      if (j == 8 || j == 13 || j == 18 || j == 23) {
        EXPECT_EQ(uuid[j], '-') << uuid;
      } else {
        EXPECT_TRUE((uuid[j] >= '0' && uuid[j] <= '9') || (uuid[j] >= 'a' && uuid[j] <= 'f')) << uuid;
      }
    }
    // Position 14 is the first digit of the third group, where a UUID carries its version.
    EXPECT_EQ(uuid[14], '4') << uuid;
    seen.insert(uuid);
  }
  // A set drops duplicates, so a single repeated UUID would leave fewer than 100.
  EXPECT_EQ(seen.size(), 100u);
}

TEST(CanonicalUUID, IsTheHyphenatedTextInEitherCase) {
  using platform::foundation::isCanonicalUUID;
  EXPECT_TRUE(isCanonicalUUID(platform::foundation::randomUUIDString()));
  EXPECT_TRUE(isCanonicalUUID("3F0C1B8E-6A2D-4E1B-9C7A-2B5D8E9F0A11"));
  EXPECT_TRUE(isCanonicalUUID("3f0c1b8e-6A2D-4e1b-9c7a-2b5d8e9f0a11"));
  // The text with an underscore and the one ending in g are 36 characters long and fail on a
  // single character; the others have a wrong length.
  for (const char* text :
       {"3f0c1b8e6a2d4e1b9c7a2b5d8e9f0a11", "3f0c1b8e-6a2d-4e1b-9c7a-2b5d8e9f0a1",
        "3f0c1b8e-6a2d-4e1b-9c7a-2b5d8e9f0a111", "3f0c1b8e-6a2d-4e1b-9c7a_2b5d8e9f0a11",
        "3f0c1b8e-6a2d-4e1b-9c7a-2b5d8e9f0a1g", "{3f0c1b8e-6a2d-4e1b-9c7a-2b5d8e9f0a1}", ""}) {
    EXPECT_FALSE(isCanonicalUUID(text)) << text;
  }
}

}  // namespace
