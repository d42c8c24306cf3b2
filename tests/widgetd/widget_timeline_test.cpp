#include "platform/widgetd/widget_timeline.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using platform::widgetd::WidgetTimeline;
using Kind = WidgetTimeline::Event::Kind;

// Entries at 100 s, 200 s and 300 s after 1970, asked at 100 s.
WidgetTimeline timeline(const std::string& policy) {
  return WidgetTimeline::parse(
      R"({"entries":[{"date":100000,"state":"ready"},{"date":200000},{"date":300000}],"policy":)" +
          policy + "}",
      100);
}

TEST(WidgetTimeline, ReadsEntriesAndEachPolicy) {
  const auto after = timeline(R"({"after":250500})");
  ASSERT_EQ(after.entries.size(), 3u);
  EXPECT_EQ(after.dates, (std::vector<double>{100, 200, 300}));
  EXPECT_EQ(*after.entries[0].find("state")->string(), "ready");
  EXPECT_EQ(after.policy.kind, WidgetTimeline::Policy::Kind::after);
  EXPECT_EQ(after.policy.date, 250.5);
  EXPECT_EQ(timeline(R"("never")").policy.kind, WidgetTimeline::Policy::Kind::never);
  EXPECT_EQ(timeline(R"("atEnd")").policy.kind, WidgetTimeline::Policy::Kind::atEnd);
}

TEST(WidgetTimeline, RefusesMalformedAnswers) {
  for (const char* answer : {
           "not json",
           "[]",
           R"({"policy":"never"})",
           R"({"entries":[],"policy":"never"})",
           R"({"entries":{},"policy":"never"})",
           R"({"entries":[{"state":"ready"}],"policy":"never"})",
           R"({"entries":[{"date":"soon"}],"policy":"never"})",
           R"({"entries":[{"date":1}]})",
           R"({"entries":[{"date":1}],"policy":"sometimes"})",
           R"({"entries":[{"date":1}],"policy":{"after":"later"}})",
           R"({"entries":[{"date":1}],"policy":{"after":1,"also":2}})",
       }) {
    EXPECT_THROW(WidgetTimeline::parse(answer, 0), std::invalid_argument) << answer;
  }
}

TEST(WidgetTimeline, ShowsTheLatestEntryWhoseDateHasCome) {
  const auto plan = timeline(R"("never")");
  EXPECT_EQ(plan.currentEntry(50), 0u);  // before every date: the earliest
  EXPECT_EQ(plan.currentEntry(100), 0u);
  EXPECT_EQ(plan.currentEntry(199.999), 0u);
  EXPECT_EQ(plan.currentEntry(200), 1u);
  EXPECT_EQ(plan.currentEntry(1e9), 2u);

  // Out of order, and two entries of one date: the later in the answer.
  const auto unordered = WidgetTimeline::parse(
      R"({"entries":[{"date":300000},{"date":100000},{"date":300000}],"policy":"never"})", 0);
  EXPECT_EQ(unordered.currentEntry(10), 1u);
  EXPECT_EQ(unordered.currentEntry(150), 1u);
  EXPECT_EQ(unordered.currentEntry(300), 2u);
}

TEST(WidgetTimeline, PlansTheNextEntryOrTheReloadThePolicyAsks) {
  struct Case {
    std::string policy;
    double now;
    std::optional<Kind> kind;
    double date;
  };
  const Case cases[] = {
      {R"("never")", 100, Kind::draw, 200},
      {R"("never")", 300, std::nullopt, 0},
      {R"("atEnd")", 150, Kind::draw, 200},
      {R"("atEnd")", 250, Kind::reload, 300},  // the new timeline begins with the last entry's now
      {R"("atEnd")", 300, Kind::reload, 300},
      {R"({"after":150000})", 100, Kind::reload, 150},  // before the next entry
      {R"({"after":200000})", 100, Kind::reload,
       200},  // a reload wins over an entry of the same date
      {R"({"after":900000})", 250, Kind::draw, 300},
      {R"({"after":900000})", 300, Kind::reload, 900},
      {R"({"after":50000})", 300, Kind::reload,
       105},  // in the past: no sooner than 5 s after asking
  };
  for (const auto& test : cases) {
    const auto next = timeline(test.policy).nextEvent(test.now, 5);
    SCOPED_TRACE(test.policy + " at " + std::to_string(test.now));
    ASSERT_EQ(next.has_value(), test.kind.has_value());
    if (!next) continue;
    EXPECT_EQ(next->kind, *test.kind);
    EXPECT_EQ(next->date, test.date);
  }
  // A single entry of now with "atEnd" waits the minimum, rather than asking again at once.
  const auto single =
      WidgetTimeline::parse(R"({"entries":[{"date":100000}],"policy":"atEnd"})", 100);
  EXPECT_EQ(single.nextEvent(100, 5)->date, 105);
}

}  // namespace
