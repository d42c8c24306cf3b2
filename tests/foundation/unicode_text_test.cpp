/*
 * Checks text helpers that work on whole characters as a reader sees them, not on bytes or code
 * points. Each test runs a table of samples and then, or within it, text that is not UTF-8, for
 * which each helper has its own answer: no count, the text unchanged, or true.
 */
#include "platform/foundation/unicode_text.h"

#include <gtest/gtest.h>

namespace {

using platform::foundation::characterCount;
using platform::foundation::containsControlOrFormatCharacter;
using platform::foundation::lastCharacters;

TEST(UnicodeText, CountsUserPerceivedCharacters) {
  const struct {
    const char* text;
    std::size_t count;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"番茄专注", 4},
      {"e\u0301", 1},                                     // e + combining acute
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},  // family emoji joined by ZWJ
      {"\U0001F1E8\U0001F1F3\U0001F1EF\U0001F1F5", 2},    // two flags
      {"\r\n", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(characterCount(c.text), c.count) << c.text;
  // The result is an optional, so this asserts that there is no count at all; the empty string
  // above does have one, 0.
  EXPECT_FALSE(characterCount("\xff"));
  EXPECT_FALSE(characterCount("a\xc3"));  // cut in the middle of a character
}

TEST(UnicodeText, TakesTheLastCharactersWhole) {
  // Asking for more characters than there are gives the whole text, and asking for 0 gives an
  // empty one.
  const struct {
    const char* text;
    std::size_t count;
    const char* last;
  } cases[] = {
      {"2026-03-08", 5, "03-08"},
      {"03-8", 5, "03-8"},  // shorter: all of it
      {"", 5, ""},
      {"abc", 0, ""},
      {"二〇二六年三月八日", 3, "月八日"},
      {"xe\u0301\u0301", 1, "e\u0301\u0301"},  // a letter with its marks is one character
      {"a\U0001F468\u200D\U0001F469", 1, "\U0001F468\u200D\U0001F469"},
  };
  for (const auto& c : cases) EXPECT_EQ(lastCharacters(c.text, c.count), c.last) << c.text;
  EXPECT_EQ(lastCharacters("ab\xff", 1), "ab\xff");  // not UTF-8: unchanged
}

TEST(UnicodeText, FindsControlAndFormatCharacters) {
  // The joiner U+200D is itself a format character, so it is found even though it may hold an
  // emoji together; bytes that are not UTF-8 count as found too.
  for (const char* text : {"a\nb", "a\tb", "\x7f", "\u0085", "soft\u00ADhyphen", "\uFEFFbom",
                           "zw\u200Dj", "\u200B", "bidi\u202E", "\xff"}) {
    EXPECT_TRUE(containsControlOrFormatCharacter(text)) << text;
  }
  // Combining accents, flag letters and the no-break space U+00A0 are neither control nor format
  // characters.
  for (const char* text :
       {"", "plain text", "已完成 ✓", "e\u0301", "\U0001F1E8\U0001F1F3", "a b\u00A0c"}) {
    EXPECT_FALSE(containsControlOrFormatCharacter(text)) << text;
  }
}

}  // namespace
