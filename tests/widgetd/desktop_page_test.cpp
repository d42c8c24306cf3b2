/*
 * Checks the HTML text that desktopPage builds from two widgets, one with a picture and one
 * without, by searching it for fragments.
 */
#include "platform/widgetd/desktop_page.h"

#include <gtest/gtest.h>

namespace {

using platform::widgetd::desktopPage;
using platform::widgetd::PageWidget;

TEST(DesktopPage, ShowsEachPictureAtItsPointSizeAsALinkToItsPng) {
  const auto page = desktopPage({
      PageWidget{"w1", "DayPlenda", "medium", 364, 170, "w1.png", 3, ""},
      PageWidget{"w2", "Calendar<&>", "large", 364, 382, std::nullopt, 0, "timeline took \"long\""},
  });
  EXPECT_NE(page.find(R"(<a href="./w1.png"><img src="./w1.png?v=3" width="364" height="170")"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("w2 · Calendar&lt;&amp;&gt; · large"), std::string::npos);
  EXPECT_NE(page.find("timeline took &quot;long&quot;"), std::string::npos);
  // The second widget has no picture name, so none may be made up from its id.
  EXPECT_EQ(page.find("w2.png"), std::string::npos);
  EXPECT_LT(page.find("w1"), page.find("w2"));  // in desktop order
}

}  // namespace
