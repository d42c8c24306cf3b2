#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "platform/foundation/json_value.h"
#include "tests/e2e/installed_extension.h"
#include "tests/support/extension_bundle.h"
#include "tests/support/process.h"
#include "tests/support/reply.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/snapshot_fixture.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using platform::foundation::JSONValue;
using namespace plenda::testing;

constexpr const char* kRejectedText = "未能更新待办，请打开 Plenda清单确认状态后重试。";

// The real extension inside a temporary Plenda.app whose executable is the
// stand-in host, with a container holding the sample snapshot.
class PerformRequest : public InstalledExtension {
 protected:
  void SetUp() override { container.writeSnapshot(dumpJSON(sampleSnapshot())); }

  // Installs the stand-in host with `answer`; `noted`: it notes each launch
  // in the folder "records".
  void host(const JSONValue& answer, bool noted = true) const {
    JSONValue::Object script{
        {"container", container.container().string()},
        {"answers", JSONValue::Object{{"/action", answer}}},
    };
    if (noted) script.emplace("records", (dir / "records").string());
    installStandInHost(dir.path(), dumpJSON(JSONValue(std::move(script))));
  }

  static std::vector<std::string> arguments(const std::string& token, bool complete = true) {
    const JSONValue parameters =
        JSONValue::Object{{"accountKey", kAccountKey}, {"actionToken", token}, {"complete", complete}};
    return {"perform", "SetPlendaCompleteIntent", "--parameters", dumpJSON(parameters)};
  }
  ProcessResult perform(const std::string& token, bool complete = true) const {
    return runProcess(widgets, arguments(token, complete), environment());
  }

  static std::string errorAnswer(const std::string& message) {
    return dumpJSON(JSONValue::Object{{"error", message}}) + "\n";
  }

  // What the host noted about the one launch so far.
  JSONValue hostRecord() const {
    const auto names = folderEntries(dir / "records");
    EXPECT_EQ(names.size(), 1u);
    if (names.size() != 1) return {};
    return JSONValue::parse(readFile(dir / "records" / names[0])).value_or(JSONValue());
  }
};

TEST_F(PerformRequest, CompletesATodoThroughTheHost) {
  host(JSONValue::Object{{"status", "handled"}});
  const auto result = perform("tok-1", false);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "{\"ok\":true}\n");
  EXPECT_EQ(result.err, "");

  const auto record = hostRecord();
  const auto requests = folderEntries(container.container() / "actions");
  ASSERT_EQ(requests.size(), 1u);
  const auto id = requests[0].substr(0, 36);
  EXPECT_EQ(at(record, {"arguments"}), (JSONValue::Array{"plenda://widget/action?request=" + id}));
  EXPECT_EQ(at(record, {"sessionLeader"}), JSONValue(true));
  EXPECT_EQ(at(record, {"streams"}), (JSONValue::Array{"/dev/null", "/dev/null", "/dev/null"}));
  EXPECT_EQ(at(record, {"requestMode"}).integer(), 0600);
  const auto request = JSONValue::parse(textAt(record, {"request"}));
  ASSERT_TRUE(request);
  EXPECT_EQ(textAt(*request, {"requestId"}), id);
  EXPECT_EQ(at(*request, {"complete"}).boolean(), false);
  EXPECT_EQ(at(*request, {"createdAt"}).integer(), static_cast<std::int64_t>(kNowMs));
  // The secrets travel only in the request file.
  for (const auto& entry : items(at(record, {"environment"}))) {
    EXPECT_EQ(entry.string()->find(kAccountKey), std::string::npos) << *entry.string();
    EXPECT_EQ(entry.string()->find("tok-1"), std::string::npos) << *entry.string();
  }
}

TEST_F(PerformRequest, TheHostsAnswerDecidesTheOutcome) {
  const struct {
    JSONValue answer;
    int exitCode;
    std::string out;
  } cases[] = {
      {JSONValue::Object{{"status", "handled"}, {"delayMs", 400}}, 0, "{\"ok\":true}\n"},
      {JSONValue::Object{{"status", "rejected"}, {"message", "这条待办已被删除"}}, 1, errorAnswer("这条待办已被删除")},
      {JSONValue::Object{{"status", "rejected"}}, 1, errorAnswer(kRejectedText)},
      {JSONValue::Object{{"status", "rejected"}, {"message", "第一行\n第二行"}}, 1, errorAnswer(kRejectedText)},
      {JSONValue::Object{{"status", "accepted"}}, 1, errorAnswer(kRejectedText)},
      {JSONValue::Object{{"status", "handled"}, {"requestId", "00000000-0000-4000-8000-000000000000"}}, 1,
       errorAnswer(kRejectedText)},
      {JSONValue::Object{{"raw", "{\"requestId\":"}}, 1, errorAnswer(kRejectedText)},
      {JSONValue::Object{{"status", "handled"}, {"write", "symlink"}}, 1, errorAnswer(kRejectedText)},
      // Half a result, the rest never written while the test runs.
      {JSONValue::Object{{"status", "handled"}, {"write", "in-place"}, {"pauseMs", -1}}, 1,
       errorAnswer(kRejectedText)},
  };
  for (const auto& c : cases) {
    host(c.answer);
    const auto start = std::chrono::steady_clock::now();
    const auto result = perform("tok-1");
    EXPECT_EQ(result.exitCode, c.exitCode) << dumpJSON(c.answer) << result.err;
    EXPECT_EQ(result.out, c.out) << dumpJSON(c.answer);
    // An answer, good or bad, ends the command: one that missed it would
    // wait out its whole budget of 12 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12)) << dumpJSON(c.answer);
  }
}

TEST_F(PerformRequest, AStaleRowWritesNothingAndStartsNoHost) {
  host(JSONValue::Object{{"status", "handled"}});
  const auto result = perform("tok-gone");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, errorAnswer("待办内容已更新，请刷新小组件后重试。"));
  EXPECT_FALSE(fs::exists(container.container() / "actions"));
  EXPECT_FALSE(fs::exists(dir / "records"));
}

TEST_F(PerformRequest, AHostThatNeverAnswersRunsOutTheBudget) {
  host(JSONValue::Object{{"write", "none"}});
  const auto start = std::chrono::steady_clock::now();
  const auto result = perform("tok-1");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(12));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, errorAnswer("操作尚未完成，请打开 Plenda清单确认状态后重试。"));
  EXPECT_EQ(folderEntries(container.container() / "actions").size(), 1u);
  hostRecord();  // it was started, and saw the request
}

TEST_F(PerformRequest, AHostThatCannotStartGivesTheLaunchText) {
  installBrokenHost(dir.path());
  const auto result = perform("tok-1");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, errorAnswer("未能唤起 Plenda清单，请打开应用后重试。"));
}

TEST_F(PerformRequest, ASignalCancelsTheWait) {
  host(JSONValue::Object{{"write", "none"}});
  RunningProcess extension(widgets, arguments("tok-1"), environment());
  ASSERT_TRUE(waitUntil([&] { return fs::exists(dir / "records"); }));  // the host has been started
  extension.signal(SIGTERM);
  const auto result = extension.wait();
  EXPECT_EQ(result.exitCode, 130);
  EXPECT_EQ(result.out, "");
}

// Whether the process has blocked SIGTERM in its first thread: the extension
// does so first thing, for the thread that then takes the stop signals.
bool takesStopSignals(int pid) {
  const auto status = readFile("/proc/" + std::to_string(pid) + "/status");
  const auto at = status.find("SigBlk:");
  if (at == std::string::npos) return false;
  const auto mask = std::stoull(status.substr(at + 7), nullptr, 16);
  return (mask & (1ULL << (SIGTERM - 1))) != 0;
}

TEST_F(PerformRequest, ASignalAtTheVeryStartCancelsInsteadOfEndingTheProcess) {
  // Cancellation is noticed at the first pause, so the host may still be
  // opened: it ends with the test (see StandInHostLifeline), and notes and
  // writes nothing, so that it cannot make the test's folders again.
  host(JSONValue::Object{{"write", "none"}}, /*noted=*/false);
  // The signal comes as soon as the extension is seen to take the stop
  // signals (it reads its settings without waiting on anything, so nothing
  // of the request holds it earlier): wherever the request is by then, it is
  // cancelled rather than ended.
  RunningProcess extension(widgets, arguments("tok-1"), environment());
  ASSERT_TRUE(waitUntil([&] { return takesStopSignals(extension.pid()); }));
  extension.signal(SIGTERM);
  const auto result = extension.wait();
  EXPECT_EQ(result.exitCode, 130);
  EXPECT_EQ(result.out, "");
}

}  // namespace
