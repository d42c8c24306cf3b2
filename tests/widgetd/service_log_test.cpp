#include "platform/widgetd/service_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::widgetd::ClientLines;
using platform::widgetd::ServiceLog;

class ClientLinesTest : public ::testing::Test {
 protected:
  // The lines logged since the last call.
  std::vector<std::string> told() {
    std::vector<std::string> logged;
    std::string line;
    std::istringstream text(out.str().substr(taken));
    taken = out.str().size();
    while (std::getline(text, line)) logged.push_back(line);
    return logged;
  }

  std::ostringstream out;
  std::size_t taken = 0;
  ServiceLog log{out};
  ClientLines lines{log};
};

using Lines = std::vector<std::string>;

TEST_F(ClientLinesTest, AClientsRepeatsAreToldOnceASecondWithTheirCount) {
  lines.line(7, "reload-kind Nope: no widget", 1000);
  EXPECT_EQ(told(), Lines{"widgetd: reload-kind Nope: no widget"});
  for (int i = 0; i < 5000; ++i) lines.line(7, "reload-kind Nope: no widget", 1000 + i / 10);
  EXPECT_EQ(told(), Lines{});
  EXPECT_EQ(lines.nextDue(), 2000);
  lines.tellDue(1999);
  EXPECT_EQ(told(), Lines{});
  lines.tellDue(2000);
  EXPECT_EQ(told(), Lines{"widgetd: reload-kind Nope: no widget (5000 times more from process 7 "
                          "in 1.0 s)"});
  // Still coming: a line a second.
  for (int i = 0; i < 3; ++i) lines.line(7, "reload-kind Nope: no widget", 2400);
  lines.tellDue(2999);
  EXPECT_EQ(told(), Lines{});
  lines.tellDue(3000);
  EXPECT_EQ(told(), Lines{"widgetd: reload-kind Nope: no widget (3 times more from process 7 in "
                          "1.0 s)"});
  // Once it has been quiet for a second, it is forgotten: the same line
  // later is told as it comes.
  lines.tellDue(4000);
  EXPECT_EQ(lines.nextDue(), std::nullopt);
  lines.line(7, "reload-kind Nope: no widget", 4000);
  EXPECT_EQ(told(), Lines{"widgetd: reload-kind Nope: no widget"});
}

TEST_F(ClientLinesTest, DifferentLinesAndOtherClientsAreToldAsTheyCome) {
  lines.line(7, "reload-kind A: w1", 1000);
  lines.line(7, "reload-kind B: w2", 1000);
  lines.line(8, "reload-kind A: w1", 1000);
  lines.line(7, "reload-all: w1 w2", 1001);
  EXPECT_EQ(told(), (Lines{"widgetd: reload-kind A: w1", "widgetd: reload-kind B: w2",
                           "widgetd: reload-kind A: w1", "widgetd: reload-all: w1 w2"}));
  lines.tellDue(5000);
  EXPECT_EQ(told(), Lines{});
}

TEST_F(ClientLinesTest, AClientOfManyDifferentLinesIsHeldToAFewASecond) {
  for (int i = 0; i < 1000; ++i)
    lines.line(9, "reload-kind K" + std::to_string(i) + ": no widget", 1000);
  const auto shown = told();
  EXPECT_EQ(shown.size(), ClientLines::kShownPerSecond);
  lines.tellAll(1800);
  const auto summary = told();
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary.front(),
            "widgetd: more from process 9 in 0.8 s: reload-kind K8: no widget (once); reload-kind "
            "K9: no widget (once); reload-kind K10: no widget (once); reload-kind K11: no widget "
            "(once); 988 other line(s)");
}

}  // namespace
