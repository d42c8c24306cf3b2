/*
 * Runs isValidUTF8 over samples grouped by the rule they keep or break, with many chosen right at
 * the edge of a range, where a wrong comparison would show.
 */
#include "platform/foundation/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::foundation::isValidUTF8;

TEST(UTF8, TellsWellFormedTextFromAnythingElse) {
  const struct {
    const char* what;
    // Strings rather than char pointers, so that "a\0b" keeps its NUL and the byte after it.
    std::vector<std::string> texts;
  } valid[] = {
      {"text",
       {"", "plain", std::string("a\0b", 3), "番茄专注", "e\u0301", "\U0001F468\u200D\U0001F469"}},
      {"the first and last scalar of each length",
       {"\u0080", "\u07FF", "\u0800", "\uFFFF", "\U00010000", "\U0010FFFF"}},
      {"the scalars around the surrogates", {"\uD7FF", "\uE000"}},
  };
  for (const auto& group : valid) {
    for (const auto& text : group.texts)
      EXPECT_TRUE(isValidUTF8(text)) << group.what << ": " << text;
  }
  // Overlong C0 AF would spell U+002F in two bytes, ED A0 80 would be U+D800, and F4 90 80 80
  // would be U+110000, one past the last scalar. The letter a is written \x61 because a plain a
  // after \xC3 would be read as another hex digit.
  const struct {
    const char* what;
    std::vector<std::string> texts;
  } invalid[] = {
      {"a continuation byte alone", {"\x80", "\xBF"}},
      {"an overlong form", {"\xC0\xAF", "\xC1\xBF", "\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF"}},
      {"a surrogate half", {"\xED\xA0\x80", "\xED\xBF\xBF"}},
      {"past U+10FFFF", {"\xF4\x90\x80\x80", "\xF5\x80\x80\x80"}},
      {"a byte that starts no character", {"\xFE", "\xFF"}},
      {"cut short at the end", {"a\xC3", "\xE6\x97", "\xF0\x9F\x98"}},
      {"cut short by another character", {"\xC3\x61", "\xE6\x97\x61", "\xF0\x9F\x98\xC3\xA9"}},
  };
  for (const auto& group : invalid) {
    for (const auto& text : group.texts) EXPECT_FALSE(isValidUTF8(text)) << group.what;
  }
}

}  // namespace
