/*
 * Checks how the perform request of WidgetBundle::run turns an intent's outcome into an exit
 * status and output. Each test hands command words to the perform helper, which registers the one
 * intent below and no widgets, and captures both streams. The JSON after --parameters fills the
 * intent's outcome, which picks success, an error or cancellation. Status 0 means done, 1 a failed
 * intent, 130 a cancelled one and 64 a malformed request.
 */
#include "platform/widgetkit/widget_bundle.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/foundation/localized_error.h"

namespace {

using platform::foundation::CancellationError;
using platform::foundation::LocalizedError;
using platform::foundation::TaskContext;
using platform::intents::ActionIntentType;
using platform::intents::IntentParameter;
using platform::intents::IntentResult;
using platform::widgetkit::WidgetBundle;

// Fails with its parameter's text as the message, or is cancelled, or succeeds.
struct OutcomeIntent {
  static constexpr std::string_view name = "OutcomeIntent";
  static constexpr std::string_view title = "结果";
  static constexpr bool isDiscoverable = false;
  static constexpr bool openAppWhenRun = false;

  IntentParameter<std::string> outcome{"outcome", "结果"};

  // Self is deduced as const or not, and the tuple refers to the given intent's own member rather
  // than to a copy.
  template <class Self>
  static auto parameters(Self& self) {
    return std::tie(self.outcome);
  }

  IntentResult perform(const TaskContext& context) const {
    if (*outcome == "cancel") {
      // Cancelling first makes the check on the next line throw, so the word "cancel" never
      // reaches the LocalizedError below, which would end in status 1.
      context.cancellation.cancel();
      context.cancellation.checkCancellation();
    }
    if (*outcome != "ok") throw LocalizedError(*outcome);
    return {};
  }
};

struct Answer {
  int status;
  std::string out;
  std::string err;
};

Answer perform(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = WidgetBundle::run({}, {ActionIntentType::of<OutcomeIntent>()}, arguments, out, err, TaskContext{});
  return {status, out.str(), err.str()};
}

TEST(PerformRequest, AnswersOkOrTheIntentsMessage) {
  auto answer = perform({"perform", "OutcomeIntent", "--parameters", R"({"outcome":"ok"})"});
  EXPECT_EQ(answer.status, 0);
  EXPECT_EQ(answer.out, "{\"ok\":true}\n");

  answer = perform({"perform", "OutcomeIntent", "--parameters", R"({"outcome":"未能更新\"待办\""})"});
  EXPECT_EQ(answer.status, 1);
  // Quotes inside the message come back escaped, which keeps the answer one valid JSON line.
  EXPECT_EQ(answer.out, "{\"error\":\"未能更新\\\"待办\\\"\"}\n");
  EXPECT_EQ(answer.err, "");
}

TEST(PerformRequest, ACancelledIntentExitsWith130) {
  const auto answer = perform({"perform", "OutcomeIntent", "--parameters", R"({"outcome":"cancel"})"});
  EXPECT_EQ(answer.status, 130);
  EXPECT_EQ(answer.out, "");
}

TEST(PerformRequest, MalformedRequestsAreUsageErrorsOnOneLine) {
  const std::vector<std::vector<std::string>> requests = {
      {"perform"},
      {"perform", "OutcomeIntent"},
      {"perform", "OutcomeIntent", "--parameters"},
      {"perform", "OutcomeIntent", "--params", "{}"},
      {"perform", "OutcomeIntent", "--parameters", "{}", "extra"},
      {"perform", "NoSuchIntent", "--parameters", "{}"},
      {"perform", "OutcomeIntent", "--parameters", "{not json"},
      {"perform", "OutcomeIntent", "--parameters", R"({"outcome":1})"},
      {"perform", "OutcomeIntent", "--parameters", "{\"line\\nbreak\":1}"},
  };
  for (const auto& request : requests) {
    const auto answer = perform(request);
    EXPECT_EQ(answer.status, 64) << request.back();
    EXPECT_EQ(answer.out, "");
    // The last request's key decodes to a real line break, yet the message must still end up as a
    // single line.
    EXPECT_EQ(std::count(answer.err.begin(), answer.err.end(), '\n'), 1) << answer.err;
  }
}

}  // namespace
