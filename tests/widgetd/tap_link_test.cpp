/*
 * Runs tapLinkProblem over one table of links, each beside the problem text expected, where an
 * empty text means the link is accepted.
 */
#include "platform/widgetd/tap_link.h"

#include <gtest/gtest.h>

namespace {

using platform::widgetd::kLongestTapLink;
using platform::widgetd::tapLinkProblem;

// Only a URL reaches the host application: a scheme, ":", no control
// character, never an option, of bounded length.
TEST(TapLink, OnlyAURLIsOpened) {
  // The prefix is 11 bytes, so 4085 letters bring this to exactly 4096, which still passes; the
  // row that adds one more "a" is refused.
  const std::string longest = "plenda://x/" + std::string(kLongestTapLink - 11, 'a');
  // Links holding a NUL carry an explicit length, since a plain literal would end there. "a\0b"
  // has no scheme either, so its row also fixes which of the two problems is told.
  const std::pair<std::string, std::string> cases[] = {
      {"plenda://widget/open?task=t1", ""},
      {"stub://widget/open?task=t 1&x=;rm -rf", ""},
      {"mailto:someone@example.com", ""},
      {"x-plenda+a.b-c://待办/清单", ""},
      {"tel:+1-555", ""},
      {longest, ""},
      {longest + "a", "is longer than 4096 bytes"},
      {"", "is empty"},
      {"--help", "starts with \"-\""},
      {"-x:y", "starts with \"-\""},
      {std::string("a\0b", 3), "holds a control character"},
      {std::string("plenda://a\0b", 12), "holds a control character"},
      {"plenda://a\nb", "holds a control character"},
      {"plenda://a\tb", "holds a control character"},
      {"plenda://a\rb", "holds a control character"},
      {"plenda://a\x1b[2Jb", "holds a control character"},
      {"plenda://a\x7f", "holds a control character"},
      {"plenda://a\xc2\x85", "holds a control character"},  // U+0085, a C1 control
      {"plenda://a\xc2\xa0", ""},                           // U+00A0 is none
      {"plenda://a\xff", "is not UTF-8"},
      {"plenda://a\xc0\xaf", "is not UTF-8"},
      {"no scheme here", "has no scheme"},
      {"/usr/bin/x", "has no scheme"},
      {":nothing", "has no scheme"},
      {"1http://x", "has no scheme"},
      {"ht tp://x", "has no scheme"},
      {"ht_tp://x", "has no scheme"},
      {"a\xc3\xa9:x", "has no scheme"},
  };
  for (const auto& [link, problem] : cases) {
    // PrintToString escapes control bytes, and the cut at 40 bytes keeps the longest links out of
    // a failure's output.
    SCOPED_TRACE(testing::PrintToString(link.substr(0, 40)));
    EXPECT_EQ(tapLinkProblem(link).value_or(""), problem);
  }
}

}  // namespace
