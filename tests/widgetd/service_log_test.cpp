#include "platform/widgetd/service_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::widgetd::ClientLines;
using platform::widgetd::clientText;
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

// The workers' lines and the loop's come from several threads at once: each
// is counted once, whatever thread told it and in whatever order their
// clocks were read.
TEST_F(ClientLinesTest, LinesFromSeveralThreadsAreEachCountedOnce) {
  constexpr int kThreads = 4;
  constexpr int kEach = 5000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      // Each thread's clock lags another's by a little.
      for (int i = 0; i < kEach; ++i) lines.line(7, "w1 tap at 10,10: nothing there", 1000 + t);
    });
  }
  threads.emplace_back([this] {
    for (int i = 0; i < kEach; ++i) lines.tellDue(1000 + i % 4);
  });
  for (auto& thread : threads) thread.join();
  lines.tellDue(2003);
  EXPECT_EQ(told(), (Lines{"widgetd: w1 tap at 10,10: nothing there",
                           "widgetd: w1 tap at 10,10: nothing there (19999 times more from process "
                           "7 in 1.0 s)"}));
}

// A line carrying a long text of a client's request (an intent's error, as
// the extension said it) is cut, and so is what is remembered of it: its
// repeats are still known and counted.
TEST_F(ClientLinesTest, ALongLineIsCutAndItsRepeatsStillCounted) {
  const std::string error(8 * 1024 * 1024, 'E');
  for (int i = 0; i < 3; ++i) lines.line(7, "w1 tap at 10,10: Toggle failed: " + error, 1000);
  lines.line(7, "w1 tap at 10,10: Toggle failed: " + error + "\u00e9", 1000);
  lines.tellDue(2000);
  const auto logged = told();
  ASSERT_EQ(logged.size(), 3U);
  const std::string head = "widgetd: w1 tap at 10,10: Toggle failed: ";
  const std::string cut = head + std::string(4096 - (head.size() - 9), 'E') + "\u2026";
  EXPECT_EQ(logged[0], cut + " (8388640 bytes)");
  EXPECT_EQ(logged[1], cut + " (8388642 bytes)");
  EXPECT_EQ(logged[2], cut + " (8388640 bytes) (2 times more from process 7 in 1.0 s)");
  EXPECT_LT(out.str().size(), 16U * 1024);
}

// What a client sent is quoted whole while short, so that the lines of a
// person's requests read as before; a long one by its first bytes, cut
// between characters, and its length.
TEST(ClientText, QuotesAShortPrefixOfALongText) {
  const std::string hundred(100, 'K');
  const std::string accents = std::string(99, 'a') + "\u00e9\u00e9";  // 2 bytes each
  const struct {
    std::string given;
    std::string quoted;
  } cases[] = {
      {"", ""},
      {"Clock", "Clock"},
      {R"({"view":"4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab","mode":"month"})",
       R"({"view":"4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab","mode":"month"})"},
      {hundred, hundred},
      {hundred + "K", "\"" + hundred + "\u2026\" (101 bytes)"},
      {std::string(1000000, 'K'), "\"" + hundred + "\u2026\" (1000000 bytes)"},
      {accents, "\"" + std::string(99, 'a') + "\u2026\" (103 bytes)"},
  };
  for (const auto& test : cases) EXPECT_EQ(clientText(test.given), test.quoted) << test.given;
}

}  // namespace
