/*
 * Checks that URLComponents escapes query values, yet gives no URL when the scheme, host or path
 * is malformed.
 */
#include "platform/foundation/url.h"

#include <gtest/gtest.h>

namespace {

using platform::foundation::isValidURLScheme;
using platform::foundation::URLComponents;

TEST(URL, QueryValuesCannotAddOrChangeItems) {
  // The task value holds every separator that could start a new item or a fragment. Each is
  // escaped byte by byte, so & becomes %26 and the two-byte é becomes %C3%A9, and a space becomes
  // %20, not +.
  URLComponents url{"plenda", "widget", "/day-plenda",
                    {{"date", "2026-01-15"}, {"task", "a&b=c+d#e f/é"}, {"add", "1"}}};
  EXPECT_EQ(url.string(), "plenda://widget/day-plenda?date=2026-01-15&task=a%26b%3Dc%2Bd%23e%20f%2F%C3%A9&add=1");
}

TEST(URL, WithoutQueryItemsHasNoQuestionMark) {
  EXPECT_EQ((URLComponents{"plenda", "widget", "/tomato", {}}).string(), "plenda://widget/tomato");
}

TEST(URL, InvalidPartsGiveNoURL) {
  for (const char* scheme : {"", "1abc", "ple nda", "plenda:", "plen/da", "pl\xc3\xa9"}) {
    EXPECT_FALSE(isValidURLScheme(scheme)) << scheme;
    EXPECT_FALSE((URLComponents{scheme, "widget", "/x", {}}).string()) << scheme;
  }
  for (const char* scheme : {"plenda", "a+b-c.d", "X1"}) EXPECT_TRUE(isValidURLScheme(scheme)) << scheme;
  // Host and path are refused rather than escaped: a space in either, or a path without its
  // leading slash, yields no URL.
  EXPECT_FALSE((URLComponents{"plenda", "wid get", "/x", {}}).string());
  EXPECT_FALSE((URLComponents{"plenda", "widget", "x", {}}).string());
  EXPECT_FALSE((URLComponents{"plenda", "widget", "/a b", {}}).string());
}

}  // namespace
