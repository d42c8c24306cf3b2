#include "platform/widgetd/line_reader.h"

#include <gtest/gtest.h>

namespace {

using platform::widgetd::LineReader;
using platform::widgetd::parseReloadLine;
using Lines = std::vector<std::string>;

TEST(LineReader, SplitsLinesAcrossReads) {
  LineReader reader(32);
  EXPECT_EQ(reader.feed("reload-"), Lines{});
  EXPECT_EQ(reader.feed("all\nreload-kind A\r\nre"), (Lines{"reload-all", "reload-kind A"}));
  EXPECT_EQ(reader.feed("load-all\n\n"), (Lines{"reload-all", ""}));
  EXPECT_EQ(reader.feed("last"), Lines{});
  EXPECT_EQ(reader.finish(), Lines{"last"});  // the end of the stream ends the last line
  EXPECT_FALSE(reader.takeDroppedLine());
}

TEST(LineReader, DropsAnOverlongLineWholeAndKeepsTheNext) {
  LineReader reader(8);
  EXPECT_EQ(reader.feed("12345678\n123456"), Lines{"12345678"});  // exactly the limit passes
  EXPECT_FALSE(reader.takeDroppedLine());
  EXPECT_EQ(reader.feed("789"), Lines{});
  EXPECT_EQ(reader.feed("0123\nnext\n"), Lines{"next"});
  EXPECT_TRUE(reader.takeDroppedLine());
  EXPECT_FALSE(reader.takeDroppedLine());
  EXPECT_EQ(reader.feed(std::string(20, 'x')), Lines{});
  EXPECT_EQ(reader.finish(), Lines{});
  EXPECT_TRUE(reader.takeDroppedLine());
}

// What a reader holds is what the line being read needs: a large line's
// room goes once it is over (taken whole, dropped or ended by the stream).
TEST(LineReader, HoldsNoMoreThanTheLineBeingRead) {
  constexpr std::size_t kLarge = 1024 * 1024;
  LineReader reader(kLarge);
  EXPECT_EQ(reader.held(), 0u);
  const std::string chunk(64 * 1024, 'x');
  for (std::size_t fed = 0; fed + chunk.size() <= kLarge; fed += chunk.size()) reader.feed(chunk);
  EXPECT_EQ(reader.held(), kLarge);
  EXPECT_GE(reader.room(), kLarge);
  EXPECT_EQ(reader.feed("\n").size(), 1u);
  EXPECT_EQ(reader.held(), 0u);
  EXPECT_LE(reader.room(), 4096u);

  reader.feed(std::string(kLarge / 2, 'y'));
  reader.feed(std::string(kLarge, 'y'));  // over the limit
  EXPECT_TRUE(reader.overlong());
  EXPECT_EQ(reader.held(), 0u);
  EXPECT_LE(reader.room(), 4096u);
  EXPECT_TRUE(reader.feed("\n").empty());
  EXPECT_TRUE(reader.takeDroppedLine());
  reader.feed(std::string(kLarge / 2, 'z'));  // a line cut short by the stream's end
  EXPECT_EQ(reader.held(), kLarge / 2);
  reader.finish();
  EXPECT_EQ(reader.held(), 0u);
  EXPECT_LE(reader.room(), 4096u);
}

TEST(LineReader, TellsALineIsOverlongBeforeItEnds) {
  LineReader reader(8);
  EXPECT_EQ(reader.feed("1234"), Lines{});
  EXPECT_FALSE(reader.overlong());
  EXPECT_EQ(reader.feed("5678"), Lines{});
  EXPECT_FALSE(reader.overlong());  // exactly the limit
  EXPECT_EQ(reader.feed("9"), Lines{});
  EXPECT_TRUE(reader.overlong());
  EXPECT_FALSE(reader.takeDroppedLine());  // not dropped until it ends
  EXPECT_EQ(reader.feed("0\nnext"), Lines{});
  EXPECT_FALSE(reader.overlong());
  EXPECT_TRUE(reader.takeDroppedLine());
}

TEST(ReloadLine, ReadsTheTwoRequestsAndNothingElse) {
  const auto all = parseReloadLine("reload-all");
  ASSERT_TRUE(all);
  EXPECT_TRUE(all->all);
  const auto kind = parseReloadLine("reload-kind TomatoFocus");
  ASSERT_TRUE(kind);
  EXPECT_FALSE(kind->all);
  EXPECT_EQ(kind->kind, "TomatoFocus");
  for (const char* line :
       {"", "reload-all ", "RELOAD-ALL", "reload-kind", "reload-kind ", "reload-kind A B",
        "reload-kind A\t", "reload-kind\tA", "reload", "reload-everything"}) {
    EXPECT_FALSE(parseReloadLine(line)) << line;
  }
}

}  // namespace
