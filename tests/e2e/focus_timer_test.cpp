#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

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
using Clock = std::chrono::steady_clock;

// The sample snapshot with a focus state of the given status, ending ten
// minutes after now unless idle.
JSONValue focusSnapshot(const std::string& status) {
  JSONValue snapshot = sampleSnapshot();
  JSONValue tomato = JSONValue::Object{{"available", true}, {"status", status},        {"durationSeconds", 1500},
                                       {"sessionId", "s-7"}, {"actionToken", "tomato-7"}};
  if (status != "default") member(tomato, "endsAt") = kNowMs + 600000.0;
  member(snapshot, "tomato") = tomato;
  return snapshot;
}

// The real extension inside a temporary Plenda.app whose executable is the
// stand-in host, asked at 2026-01-15 12:00 in Shanghai.
class FocusTimer : public InstalledExtension {
 protected:
  void snapshot(const JSONValue& json) const { container.writeSnapshot(dumpJSON(json)); }
  // The host answers focus requests by their command.
  void host(const JSONValue& commands) const {
    const JSONValue script = JSONValue::Object{
        {"container", container.container().string()},
        {"records", (dir / "records").string()},
        {"commands", commands},
    };
    installStandInHost(dir.path(), dumpJSON(script));
  }

  static std::vector<std::string> arguments(const std::string& command, const std::string& token = "tomato-7") {
    const JSONValue parameters =
        JSONValue::Object{{"accountKey", kAccountKey}, {"actionToken", token}, {"command", command}};
    return {"perform", "ControlTomatoIntent", "--parameters", dumpJSON(parameters)};
  }
  ProcessResult perform(const std::string& command, const std::string& token = "tomato-7") const {
    return runProcess(widgets, arguments(command, token), environment());
  }
  JSONValue answer(const std::vector<std::string>& request) const {
    const auto result = runProcess(widgets, request, environment());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return JSONValue::parse(result.out).value_or(JSONValue());
  }

  // Runs a stop of focus that the host asks the user to confirm (see
  // confirmingHost), publishing the decision when the test says: the intent
  // stays for it, and leaves once it comes, before its 8 s are out.
  void expectStopWaitsForTheDecision(const std::vector<std::string>& request) const {
    const auto start = Clock::now();
    RunningProcess extension(widgets, request, environment());
    // The host notes when the extension, having read the answer, reads the
    // snapshot for the user's decision: it waits from then on. One that did
    // not wait would have ended a second later (on a loaded machine it may
    // not have, and the fault goes unseen in this run).
    ASSERT_TRUE(waitUntil([&] { return noted(".snapshot-read"); }));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(extension.hasEnded()) << "it did not wait for the decision";
    writeFile(dir / "decided", "");
    const auto result = extension.wait();
    const auto duration = Clock::now() - start;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "{\"ok\":true}\n");
    EXPECT_EQ(at(hostRequest(), {"command"}), JSONValue("request-stop-focus"));
    // One that missed the decision would have stayed until its 8 s were out,
    // counted from a moment after the start.
    EXPECT_LT(duration, std::chrono::seconds(8));
  }
  // The answer of a host that asks the user to confirm the stop and publishes
  // `decision` once the test makes the file "decided".
  JSONValue confirmingHost(const JSONValue& decision) const {
    return JSONValue::Object{{"requiresConfirmation", true},
                             {"snapshot", decision},
                             {"snapshotReleased", (dir / "decided").string()},
                             {"noteSnapshotRead", true}};
  }
  // Whether the host noted a file of that suffix.
  bool noted(const std::string& suffix) const {
    const auto records = folderEntries(dir / "records");
    return std::any_of(records.begin(), records.end(),
                       [&](const std::string& name) { return name.ends_with(suffix); });
  }

  // The request that the host saw at its one launch so far (its record
  // beside the notes of snapshot reads).
  JSONValue hostRequest() const {
    auto names = folderEntries(dir / "records");
    std::erase_if(names, [](const std::string& name) { return !name.ends_with(".json"); });
    EXPECT_EQ(names.size(), 1u);
    if (names.size() != 1) return {};
    const auto record = JSONValue::parse(readFile(dir / "records" / names[0]));
    const auto* request = record ? record->find("request") : nullptr;
    return request && request->string() ? JSONValue::parse(*request->string()).value_or(JSONValue()) : JSONValue();
  }
};

TEST_F(FocusTimer, StartsFocusThroughTheHost) {
  snapshot(focusSnapshot("default"));
  host(JSONValue::Object{{"start", JSONValue::Object{{"status", "handled"}}}});
  const auto result = perform("start");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "{\"ok\":true}\n");

  const auto request = hostRequest();
  EXPECT_EQ(at(request, {"command"}), JSONValue("start"));
  EXPECT_EQ(at(request, {"actionToken"}), JSONValue("tomato-7"));
  EXPECT_EQ(at(request, {"expiresAt"}), JSONValue(static_cast<std::int64_t>(kNowMs) + 10000));
  const auto requests = folderEntries(container.container() / "tomato-actions");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], textAt(request, {"requestId"}) + ".json");
}

TEST_F(FocusTimer, AStopDuringFocusWaitsUntilTheHostPublishesTheUsersDecision) {
  JSONValue kept = focusSnapshot("startTomatoTime");
  member(member(kept, "tomato"), "confirmationOpen") = false;  // the user chose to keep focusing
  const JSONValue decisions[] = {kept, focusSnapshot("default")};
  for (const auto& decision : decisions) {
    snapshot(focusSnapshot("startTomatoTime"));
    fs::remove_all(dir / "records");
    fs::remove(dir / "decided");
    host(JSONValue::Object{{"request-stop-focus", confirmingHost(decision)}});
    expectStopWaitsForTheDecision(arguments("request-stop-focus"));
    EXPECT_EQ(JSONValue::parse(readFile(container.container() / "snapshot.json")), decision);
  }
}

TEST_F(FocusTimer, AStopDuringRestNeverWaits) {
  snapshot(focusSnapshot("startRestTime"));
  host(JSONValue::Object{{"stop-rest", JSONValue::Object{{"requiresConfirmation", true}}}});
  const auto start = Clock::now();
  const auto result = perform("stop-rest");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "{\"ok\":true}\n");
  // One that waited for a decision would stay its 8 s: none comes here.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
  EXPECT_EQ(at(hostRequest(), {"command"}), JSONValue("stop-rest"));
}

TEST_F(FocusTimer, AButtonThatNoLongerFitsIsRefusedBeforeAnythingIsSent) {
  snapshot(focusSnapshot("startRestTime"));
  host(JSONValue::Object{{"request-stop-focus", JSONValue::Object{{"status", "handled"}}}});
  for (const auto& [command, token] : {std::pair{"request-stop-focus", "tomato-7"}, {"stop-rest", "tomato-6"}}) {
    const auto result = perform(command, token);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "{\"error\":\"番茄状态已变化，请打开应用后重试。\"}\n");
  }
  EXPECT_FALSE(fs::exists(container.container() / "tomato-actions"));
  EXPECT_FALSE(fs::exists(dir / "records"));
}

TEST_F(FocusTimer, ASignalDuringTheConfirmationWaitEndsTheIntentWell) {
  snapshot(focusSnapshot("startTomatoTime"));
  host(JSONValue::Object{{"request-stop-focus", JSONValue::Object{{"requiresConfirmation", true},
                                                                  {"noteSnapshotRead", true}}}});
  RunningProcess extension(widgets, arguments("request-stop-focus"), environment());
  // The host notes when the extension, having read the answer, reads the
  // snapshot for the user's decision: then it waits.
  ASSERT_TRUE(waitUntil([&] {
    const auto records = folderEntries(dir / "records");
    return std::any_of(records.begin(), records.end(),
                       [](const std::string& name) { return name.ends_with(".snapshot-read"); });
  }));
  extension.signal(SIGTERM);
  const auto result = extension.wait();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "{\"ok\":true}\n");
}

TEST_F(FocusTimer, TimelineFromTheContainer) {
  snapshot(focusSnapshot("startTomatoTime"));
  const std::string entry =
      "\"preview\":false,\"selectedListId\":\"day-plenda\",\"showAddButton\":true,\"showExpired\":true,"
      "\"snapshot\":{\"generatedAt\":1768449600000},";
  EXPECT_EQ(dumpJSON(answer({"timeline", "--kind", "TomatoFocus", "--family", "small"})),
            "{\"entries\":["
            "{\"date\":1768449600000," + entry + "\"state\":\"ready\"},"
            "{\"date\":1768450200000," + entry + "\"state\":\"ready\"},"
            "{\"date\":1768536000000," + entry + "\"state\":\"expired\"}],"
            "\"policy\":{\"after\":1768450200000}}");

  const auto snapshotAnswer = answer({"snapshot", "--kind", "TomatoFocus", "--family", "medium"});
  EXPECT_EQ(dumpJSON(snapshotAnswer), "{\"entries\":[{\"date\":1768449600000," + entry + "\"state\":\"ready\"}]}");

  // A preview and the placeholder show the sample, whatever the container holds.
  for (const auto& request :
       {std::vector<std::string>{"snapshot", "--kind", "TomatoFocus", "--family", "large", "--preview"},
        std::vector<std::string>{"placeholder", "--kind", "TomatoFocus", "--family", "large"}}) {
    EXPECT_EQ(dumpJSON(answer(request)),
              "{\"entries\":[{\"date\":1768449600000,\"preview\":true,\"selectedListId\":\"day-plenda\","
              "\"showAddButton\":true,\"showExpired\":true,\"snapshot\":{\"generatedAt\":1768449600000},"
              "\"state\":\"ready\"}]}");
  }

  const auto extraLarge = runProcess(widgets, {"timeline", "--kind", "TomatoFocus", "--family", "extraLarge"});
  EXPECT_EQ(extraLarge.exitCode, 64);
}

TEST_F(FocusTimer, PicturesOfEveryEntryInEveryFamily) {
  snapshot(focusSnapshot("startRestTime"));
  for (const std::string family : {"small", "medium", "large"}) {
    for (const std::string request : {"placeholder", "snapshot", "timeline"}) {
      for (const std::string entry : {"0", "1", "2"}) {
        if (request != "timeline" && entry != "0") continue;
        const auto file = dir / (family + "-" + request + "-" + entry + ".png");
        answer({"render", request, "--kind", "TomatoFocus", "--family", family, "--entry", entry,
                "--color-scheme", "dark", "--out", file.string()});
        EXPECT_GT(fs::file_size(file), 0u) << file;
      }
    }
  }
}

// The first node of a laid-out tree (as `render` writes it) that `match` takes.
const JSONValue* findNode(const JSONValue& node,
                          const std::function<bool(const JSONValue&)>& match) {
  if (match(node)) return &node;
  const auto* children = node.find("children");
  if (!children || !children->array()) return nullptr;
  for (const auto& child : *children->array()) {
    if (const auto* found = findNode(child, match)) return found;
  }
  return nullptr;
}

// The first text of a laid-out tree that reads `text`.
const JSONValue* textNode(const JSONValue& root, const std::string& text) {
  return findNode(root, [&](const JSONValue& node) {
    return node.find("text") && at(node, {"text"}) == JSONValue(text);
  });
}

// A running phase whose end no date reaches is drawn, its tree written, as
// a countdown it cannot show; one that ended as long ago shows as ended.
TEST_F(FocusTimer, AnEndBeyondEveryDateIsDrawnAsACountdownItCannotShow) {
  const struct {
    double endsAt;
    const char* shown;
  } cases[] = {{1e308, "00:00"}, {9.2e18, "00:00"}, {-1e308, "等待主程序更新"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endsAt);
    JSONValue json = focusSnapshot("startTomatoTime");
    member(member(json, "tomato"), "endsAt") = c.endsAt;
    snapshot(json);
    const auto tree = dir / "focus.json";
    fs::remove(tree);
    answer({"render", "timeline", "--kind", "TomatoFocus", "--family", "small", "--out",
            tree.string()});
    const auto layout = JSONValue::parse(readFile(tree)).value_or(JSONValue());
    const auto* root = layout.find("root");
    if (root == nullptr) {
      ADD_FAILURE() << "no tree";
      continue;
    }
    EXPECT_TRUE(textNode(*root, c.shown));
    EXPECT_FALSE(
        findNode(*root, [](const JSONValue& node) { return node.find("timer") != nullptr; }));
  }
}

TEST_F(FocusTimer, TheExamplesStopButtonWaitsForTheUsersDecision) {
  const std::string example = readFile(PLENDA_EXAMPLE_SNAPSHOT);
  container.writeSnapshot(example);
  // The host asks the user, who stops focus: it publishes the idle timer
  // when the test says.
  JSONValue stopped = JSONValue::parse(example).value_or(JSONValue());
  JSONValue& tomato = member(stopped, "tomato");
  tomato.object()->erase("endsAt");
  member(tomato, "status") = "default";
  member(tomato, "sessionId") = "session-8";
  host(JSONValue::Object{{"request-stop-focus", confirmingHost(stopped)}});

  // The running focus: its live countdown reads ten minutes at the entry's date.
  const auto tree = dir / "focus.json";
  answer({"render", "--kind", "TomatoFocus", "--family", "medium", "--out", tree.string()});
  const auto layout = JSONValue::parse(readFile(tree)).value_or(JSONValue());
  const auto* root = layout.find("root");
  ASSERT_TRUE(root);
  const auto* countdown =
      findNode(*root, [](const JSONValue& node) { return node.find("timer") != nullptr; });
  ASSERT_TRUE(countdown);
  EXPECT_EQ(at(*countdown, {"text"}), JSONValue("10:00"));
  EXPECT_EQ(
      at(*countdown, {"timer"}),
      (JSONValue::Object{{"countsDown", true}, {"end", static_cast<std::int64_t>(1768450200000)}}));
  EXPECT_TRUE(findNode(*root, [](const JSONValue& node) {
    return node.find("text") && at(node, {"text"}) == JSONValue("专注中");
  }));

  // A tap in the middle of its button answers the button's intent.
  const auto* button = findNode(
      *root, [](const JSONValue& node) { return at(node, {"kind"}) == JSONValue("button"); });
  ASSERT_TRUE(button);
  const auto& frame = at(*button, {"frame"});
  const double x = numberAt(frame, {"x"}) + numberAt(frame, {"width"}) / 2;
  const double y = numberAt(frame, {"y"}) + numberAt(frame, {"height"}) / 2;
  const auto tap = answer({"tap", "--kind", "TomatoFocus", "--family", "medium", "--at",
                           std::to_string(x) + "," + std::to_string(y)});
  const auto* intent = tap.find("intent");
  ASSERT_TRUE(intent) << dumpJSON(tap);
  EXPECT_EQ(at(*intent, {"type"}), JSONValue("ControlTomatoIntent"));
  const auto& parameters = at(*intent, {"parameters"});
  EXPECT_EQ(parameters,
            (JSONValue::Object{{"accountKey", *JSONValue::parse(example)->find("accountKey")},
                               {"actionToken", "tomato-act-7"},
                               {"command", "request-stop-focus"}}));

  // Performing it sends the stop and stays until the host shows the decision.
  expectStopWaitsForTheDecision(
      {"perform", "ControlTomatoIntent", "--parameters", dumpJSON(parameters)});

  // The next picture shows the idle timer with its start button.
  answer({"render", "--kind", "TomatoFocus", "--family", "medium", "--out", tree.string()});
  const auto idle = JSONValue::parse(readFile(tree)).value_or(JSONValue());
  EXPECT_TRUE(findNode(at(idle, {"root"}), [](const JSONValue& node) {
    return node.find("text") && at(node, {"text"}) == JSONValue("25:00");
  }));
  const auto next = answer({"tap", "--kind", "TomatoFocus", "--family", "medium", "--at",
                            std::to_string(x) + "," + std::to_string(y)});
  EXPECT_EQ(at(next, {"intent", "parameters", "command"}), JSONValue("start"));
}

}  // namespace
