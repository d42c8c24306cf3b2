#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/json_value.h"
#include "tests/support/extension_bundle.h"
#include "tests/support/process.h"
#include "tests/support/temporary_directory.h"

namespace {

using platform::foundation::JSONValue;
using namespace plenda::testing;

TEST(ExtensionRequests, KindsListsTheFourWidgetsInBundleOrderFromARelocatedBundle) {
  TemporaryDirectory dir;
  const auto widgets = installExtension(dir.path());
  const auto result = runProcess(widgets, {"kinds"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto answer = JSONValue::parse(result.out);
  ASSERT_TRUE(answer);
  const auto* kinds = answer->find("kinds")->array();
  ASSERT_TRUE(kinds);
  std::vector<std::string> names;
  for (const auto& kind : *kinds) names.push_back(*kind.find("kind")->string());
  EXPECT_EQ(names, (std::vector<std::string>{"DayPlenda", "CalendarOverview", "CalendarMonth", "TomatoFocus"}));
}

TEST(ExtensionRequests, MalformedRequestsExitWithUsageErrors) {
  TemporaryDirectory dir;
  const auto widgets = installExtension(dir.path());
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {},
           {"bogus"},
           {"kinds", "extra"},
           {"perform"},
           {"perform", "NoSuchIntent", "--parameters", "{}"},
           {"perform", "SetPlendaCompleteIntent", "--parameters",
            R"({"accountKey":"a","actionToken":"t"})"},
           {"tap", "--kind", "DayPlenda", "--family", "small"},
           {"tap", "--kind", "DayPlenda", "--family", "small", "--at", "12"},
           {"tap", "--kind", "DayPlenda", "--family", "small", "--at", "nan,12"},
           {"tap", "--kind", "DayPlenda", "--family", "small", "--at", "1e400,12"},
           {"tap", "--kind", "DayPlenda", "--family", "small", "--at", "1,2", "--out", "x.png"},
           {"tap", "--kind", "DayPlenda", "--family", "extraLarge", "--at", "1,2"},
           {"render", "--kind", "DayPlenda", "--family", "small", "--at", "1,2", "--out",
            "x.png"}}) {
    const auto result = runProcess(widgets, arguments);
    EXPECT_EQ(result.exitCode, 64);
    EXPECT_TRUE(result.out.empty());
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

TEST(ExtensionRequests, TapAnswersWhatThePointRuns) {
  TemporaryDirectory dir;
  const auto widgets = installExtension(dir.path());
  // Without a container the focus timer asks to open the host: its link
  // button, and anywhere else the widget's own link; outside it nothing.
  const auto tap = [&](const std::string& point) {
    return runProcess(widgets, {"tap", "snapshot", "--kind", "TomatoFocus", "--family", "small",
                                "--locale", "de_DE", "--redacted", "--at", point});
  };
  for (const auto* point : {"85,140", "85,85"}) {
    const auto result = tap(point);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "{\"link\":\"plenda://widget/tomato\"}\n") << point;
  }
  EXPECT_EQ(tap("171,85").out, "{}\n");
}

TEST(ExtensionRequests, ABundleThatNamesNoEntryDoesNotStart) {
  TemporaryDirectory dir;
  const auto widgets = installExtension(dir.path(), extensionInfoPlist("group.a", "plenda", /*withEntry=*/false));
  const auto result = runProcess(widgets, {"kinds"});
  EXPECT_EQ(result.exitCode, 70);
  EXPECT_TRUE(result.out.empty());
}

// An answer that cannot leave the process (standard output full or closed) is
// a failure, told on one line of standard error, never a success.
TEST(ExtensionRequests, AnAnswerThatCannotBeWrittenOutIsAFailure) {
  TemporaryDirectory dir;
  const auto widgets = installExtension(dir.path());
  for (const auto& output : {StandardOutput::into("/dev/full"), StandardOutput::closed()}) {
    const auto result = runProcess(widgets, {"kinds"}, {}, output);
    EXPECT_EQ(result.exitCode, 74) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

}  // namespace
