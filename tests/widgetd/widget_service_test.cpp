// widgetd as a process, with the stub extension: timelines, reloads, failures
// of the extension, taps, the desktop across restarts.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "platform/foundation/atomic_file.h"
#include "platform/widgetd/leftovers.h"
#include "tests/support/reply.h"
#include "tests/support/user_database.h"
#include "tests/widgetd/widget_service_fixture.h"

namespace plenda::testing {
namespace {

namespace fs = std::filesystem;
using platform::foundation::JSONValue;
using Clock = std::chrono::steady_clock;

// Seconds of processor time the process has used so far, all its threads.
double processorSeconds(int pid) {
  const auto stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));  // from the third on
  std::vector<std::string> values{std::istream_iterator<std::string>(fields), {}};
  if (values.size() < 13) return 0;
  return (std::stod(values[11]) + std::stod(values[12])) /
         static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The lowest descriptor number the process has free.
int lowestFreeDescriptor(int pid) {
  std::set<int> taken;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
    taken.insert(std::stoi(entry.path().filename().string()));
  int free = 0;
  while (taken.count(free) != 0) ++free;
  return free;
}

class WidgetService : public StubServiceFixture {
 protected:
  WidgetService() : appex(installStubExtension(dir.path())) {
    setScript(JSONValue::Object{{"timeline", timelineOf({{0, "a"}})}});
  }

  std::map<std::string, std::string> environment() const override {
    auto variables = StubServiceFixture::environment();
    for (const auto& [name, value] : overrides) variables[name] = value;
    return variables;
  }
  // Variables a test sets beyond those (an empty value unsets one).
  std::map<std::string, std::string> overrides;

  static JSONValue timelineOf(const std::vector<std::pair<int, std::string>>& entries,
                              JSONValue policy = "never") {
    JSONValue::Array list;
    for (const auto& [offset, label] : entries)
      list.push_back(JSONValue::Object{{"offset", offset}, {"label", label}});
    return JSONValue::Object{{"entries", std::move(list)}, {"policy", std::move(policy)}};
  }

  // The label of the entry the widget's picture shows (the stub writes the
  // entry it drew into the picture file).
  std::string pictureLabel(const std::string& id) const {
    const auto picture = JSONValue::parse(readFile(pictures() / (id + ".png")));
    const auto* label = picture ? picture->find("entry") : nullptr;
    label = label ? label->find("label") : nullptr;
    return label && label->string() ? *label->string() : "";
  }
  static std::string text(const JSONValue& value, std::string_view key) {
    const auto* member = value.find(key);
    return member && member->string() ? *member->string() : "";
  }
  // A desktop file that names the stub extension and these Clock widgets.
  void writeDesktop(const std::vector<std::string>& ids, const std::string& next) const {
    std::string widgets;
    for (const auto& id : ids) {
      widgets += (widgets.empty() ? "" : ",") + std::string(R"({"id":")") + id +
                 R"(","extension":"test.stub","kind":"Clock","family":"small"})";
    }
    writeFile(state / "desktop.json", R"({"version":1,"extensions":[")" + appex.string() +
                                          R"("],"widgets":[)" + widgets +
                                          R"(],"nextWidgetNumber":)" + next + "}");
  }
  // A command that must fail (status 1) as one that could not redraw a
  // widget fails: its answer parsed all the same.
  JSONValue failedAnswer(const std::vector<std::string>& arguments) const {
    const auto result = widgetd(arguments);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.err.rfind("widgetd: could not redraw ", 0), 0u) << result.err;
    return JSONValue::parse(result.out).value_or(JSONValue());
  }
  // `widgetd ARGUMENTS`, stopped (SIGTERM) when it has not ended within 10 s:
  // a service that ought to refuse to start cannot hang the test.
  ProcessResult runBriefly(const std::vector<std::string>& arguments) const {
    RunningProcess process(WIDGETD_EXECUTABLE, arguments, environment());
    if (!waitUntil([&] { return !running(process.pid()); })) process.signal(SIGTERM);
    return process.wait();
  }
  // Asks for the status on a connection of its own and expects the answer
  // while other clients hold theirs. The bound catches a service that never
  // answers, or only once those others are done or let go: several seconds
  // catch that as surely as one, and a loaded machine under the sanitizers
  // stays well inside them. (How fast the service answers is not measured
  // here.)
  void expectStatusWhileOthersWait() const { expectStatusWithin(kPrompt); }
  // The bound on an answer that must come while something else is held.
  static constexpr std::chrono::seconds kPrompt{10};
  static constexpr const char* kHeld = "3600";

  // A request of the stub's held (see "hold" in stub_extension.js) until
  // release(name); the script member that holds it. A service whose requests
  // are held takes the time limit kHeld, which no hold comes near.
  JSONValue holdUntilReleased(const std::string& name) const {
    return (dir / ("release-" + name)).string();
  }
  void release(const std::string& name) const { writeFile(dir / ("release-" + name), ""); }
  // Whether a request of that name is held now.
  bool held(const std::string& name) const {
    for (const auto& request : requests()) {
      if (text(request, "request") == name && text(request, "event") == "held") return true;
    }
    return false;
  }
  // Whether the process runs (one that ended may stay a zombie until reaped).
  static bool running(std::int64_t pid) {
    const auto stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto state = stat.find(") ");
    return state != std::string::npos && stat[state + 2] != 'Z' && stat[state + 2] != 'X';
  }
  // The entry of each render started, in order.
  std::vector<std::string> renderedEntries() const {
    std::vector<std::string> entries;
    for (const auto& request : requests()) {
      if (text(request, "request") != "render" || text(request, "event") != "start") continue;
      const auto& arguments = items(at(request, {"arguments"}));
      const auto entry = std::find(arguments.begin(), arguments.end(), JSONValue("--entry"));
      const bool given = entry != arguments.end() && entry + 1 != arguments.end();
      entries.push_back(given && (entry + 1)->string() ? *(entry + 1)->string() : "");
    }
    return entries;
  }
  // The pid of a request that started and has not ended.
  std::int64_t unfinished(const std::string& name) const {
    std::map<std::int64_t, bool> started;
    for (const auto& request : requests()) {
      if (text(request, "request") != name) continue;
      started[at(request, {"pid"}).integer().value_or(0)] = text(request, "event") == "start";
    }
    for (const auto& [pid, open] : started) {
      if (open) return pid;
    }
    return 0;
  }
  fs::path appex;
};

TEST_F(WidgetService, DrawsAPlacedWidgetAndRedrawsItWhenTheNextEntryComes) {
  setScript(JSONValue::Object{{"timeline", timelineOf({{0, "now"}, {1500, "soon"}})}});
  startService({appex.string()});
  const auto placed = answer({"place", "--kind", "Clock", "--family", "small"});
  const auto& widget = at(placed, {"widget"});
  EXPECT_EQ(text(widget, "id"), "w1");
  EXPECT_EQ(text(widget, "picture"), (pictures() / "w1.png").string());
  EXPECT_EQ(text(at(widget, {"entry"}), "label"), pictureLabel("w1"));
  // On a loaded machine the timeline may come back only after the second
  // entry's date: then that entry is the first one drawn, and the first never.
  const bool firstDrawn = text(at(widget, {"entry"}), "label") == "now";

  ASSERT_TRUE(waitUntil([&] { return pictureLabel("w1") == "soon"; }));
  const auto shown = listed("w1");
  EXPECT_EQ(at(shown, {"entryIndex"}).integer(), 1);
  EXPECT_EQ(shown.find("next"), nullptr);  // "never": nothing more planned
  EXPECT_NE(readFile(pictures() / "index.html").find(R"(width="170" height="170")"),
            std::string::npos);

  // Each entry was drawn (a picture and a tree) once its date had come, with
  // the now the timeline was asked at, so that it is that timeline's entry.
  std::string askedAt;
  std::map<std::string, int> drawn;  // entry -> renders
  for (const auto& request : requests()) {
    const auto name = text(request, "request");
    if (text(request, "event") != "start" || (name != "timeline" && name != "render")) continue;
    if (name == "timeline") askedAt = text(request, "now");
    EXPECT_EQ(text(request, "now"), askedAt);
    if (name != "render") continue;
    const auto& arguments = items(at(request, {"arguments"}));
    const auto given = std::find(arguments.begin(), arguments.end(), JSONValue("--entry"));
    ASSERT_TRUE(given != arguments.end() && given + 1 != arguments.end() && (given + 1)->string());
    const auto entry = *(given + 1)->string();
    ++drawn[entry];
    const double due = std::stod(askedAt) * 1000 + (entry == "1" ? 1500 : 0);
    EXPECT_GE(at(request, {"at"}).number(), std::floor(due))
        << "entry " << entry << " drawn before its date";
  }
  using Renders = std::map<std::string, int>;
  EXPECT_EQ(drawn, (firstDrawn ? Renders{{"0", 2}, {"1", 2}} : Renders{{"1", 2}}));
}

TEST_F(WidgetService, AnEntryWhoseDateComesWhileTheOneBeforeIsDrawnIsDrawnAtOnce) {
  // The second entry's date comes while the first is drawn (a picture, then a
  // tree): the stub holds the drawing until that date has passed. The dates
  // count from the timeline's answer, so that the first entry is due before
  // the second however long the timeline took to come back; the second comes
  // late enough that a busy machine's service has begun the first by then.
  constexpr int kSecondDue = 4000;
  setScript(JSONValue::Object{{"timeline", timelineOf({{0, "now"}, {kSecondDue, "soon"}})},
                              {"datesFromAnswer", true},
                              {"hold", JSONValue::Object{{"render", holdUntilReleased("render")}}}});
  startService({"--time-limit", kHeld, appex.string()});
  RunningProcess placing(WIDGETD_EXECUTABLE, {"place", "--kind", "Clock", "--family", "small"},
                         environment());
  ASSERT_TRUE(waitUntil([&] { return held("render"); }));
  double answeredAt = 0;  // when the timeline answered, in ms since 1970 (after its dates)
  for (const auto& request : requests()) {
    if (text(request, "request") == "timeline" && text(request, "event") == "end")
      answeredAt = at(request, {"at"}).number().value_or(0);
  }
  ASSERT_GT(answeredAt, 0);
  std::this_thread::sleep_until(std::chrono::system_clock::time_point(
      std::chrono::milliseconds(static_cast<std::int64_t>(answeredAt) + kSecondDue + 100)));
  release("render");
  const auto placed = placing.wait();
  EXPECT_EQ(placed.exitCode, 0) << placed.err;
  // The first entry was drawn, then the second at once; a service that
  // planned from the end of the first drawing would never draw the second.
  ASSERT_TRUE(waitUntil([&] { return pictureLabel("w1") == "soon"; }));
  EXPECT_EQ(at(listed("w1"), {"entryIndex"}).integer(), 1);
  EXPECT_EQ(renderedEntries(), (std::vector<std::string>{"0", "0", "1", "1"}));
}

TEST_F(WidgetService, ANewWidgetKeepsTheInitialConfigurationItIsGiven) {
  setScript(JSONValue::Object{{"timeline", timelineOf({{0, "a"}})},
                              {"initial", JSONValue::Object{{"view", "v-1"}}}});
  startService({appex.string()});
  const auto placed = answer({"place", "--kind", "Clock", "--family", "small"});
  EXPECT_EQ(at(placed, {"widget", "configuration"}), (JSONValue::Object{{"view", "v-1"}}));
  setScript(JSONValue::Object{{"timeline", timelineOf({{0, "b"}})},
                              {"initial", JSONValue::Object{{"view", "v-2"}}}});
  answer({"reload"});
  for (const auto& request : requests()) {
    if (text(request, "request") != "timeline" && text(request, "request") != "render") continue;
    const auto& arguments = items(at(request, {"arguments"}));
    const auto given =
        std::find(arguments.begin(), arguments.end(), JSONValue("--configuration"));
    ASSERT_NE(given, arguments.end());
    EXPECT_EQ(*(given + 1), JSONValue(R"({"view":"v-1"})"));
  }
}

TEST_F(WidgetService, AReloadRequestRedrawsTheWidgetsOfItsKind) {
  auto script = JSONValue::Object{
      {"kinds",
       JSONValue::Array{
           JSONValue::Object{{"kind", "Clock"}, {"families", JSONValue::Array{"small"}}},
           JSONValue::Object{{"kind", "Note"}, {"families", JSONValue::Array{"small"}}}}},
      {"timeline", timelineOf({{0, "old"}})}};
  setScript(script);
  startService({appex.string()});
  answer({"place", "--kind", "Clock", "--family", "small"});
  answer({"place", "--kind", "Note", "--family", "small"});
  script["timeline"] = timelineOf({{0, "new"}});
  setScript(script);

  sendReload("reload-kind Clock\n");
  ASSERT_TRUE(waitUntil([&] { return pictureLabel("w1") == "new"; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(pictureLabel("w2"), "old");

  // Lines that are no request are ignored, an over-long one is dropped, and
  // the requests around them still count.
  sendReload("hello\nreload-kind " + std::string(400, 'x') + "\nreload-kind clock\nreload-all\n");
  ASSERT_TRUE(waitUntil([&] { return pictureLabel("w2") == "new"; }));
  const auto log = stopService().err;
  EXPECT_NE(log.find("reload-kind Clock: w1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("dropped an over-long reload request"), std::string::npos) << log;
  EXPECT_NE(log.find("reload-all: w1 w2\n"), std::string::npos) << log;
}

TEST_F(WidgetService, KeepsTheLastPictureWhenARequestHangsCrashesOrAnswersNonsense) {
  // Three extensions of the stub: Stub and Other draw a Clock each, Tapped a
  // Dial whose tap performs an intent.
  const auto other = installStubExtension(dir.path(), "test.other", "Other");
  const auto tapped = installStubExtension(dir.path(), "test.tapped", "Tapped");
  const auto perTapped = JSONValue::Object{
      {"kinds", JSONValue::Array{JSONValue::Object{{"kind", "Dial"},
                                                   {"families", JSONValue::Array{"small"}}}}},
      {"tap",
       JSONValue::Object{{"intent", JSONValue::Object{{"type", "ToggleIntent"},
                                                      {"parameters", JSONValue::Object{}}}}}},
      {"hold", JSONValue::Object{{"perform", holdUntilReleased("perform")}}}};
  const auto script = [&](JSONValue::Object members, JSONValue::Object perExtension = {}) {
    perExtension["Tapped"] = perTapped;
    members["extensions"] = std::move(perExtension);
    setScript(std::move(members));
  };
  script({{"timeline", timelineOf({{0, "a"}})}});
  // The limit a hung request is killed at, which every other request of the
  // test must keep to, Node's start on a loaded machine included: 8 s is a
  // wide margin. The two hangs below wait it out side by side, once.
  startService({"--time-limit", "8", appex.string(), other.string(), tapped.string()});
  const std::vector<std::string> clocks{"w1", "w2"};
  answer({"place", "--kind", "Clock", "--family", "small", "--extension", "test.stub"});
  answer({"place", "--kind", "Clock", "--family", "small", "--extension", "test.other"});
  answer({"place", "--kind", "Dial", "--family", "small"});
  std::map<std::string, std::string> shown;  // each Clock's picture
  for (const auto& id : clocks) shown[id] = readFile(pictures() / (id + ".png"));
  // The reload's answer tells the problem of each Clock, whose last picture stays.
  const auto expectKept = [&](const JSONValue& reloaded,
                              const std::map<std::string, std::string>& problems) {
    ASSERT_EQ(items(at(reloaded, {"reloaded"})).size(), problems.size()) << reloaded.encoded();
    for (const auto& widget : items(at(reloaded, {"reloaded"}))) {
      const auto id = text(widget, "id");
      SCOPED_TRACE(id);
      ASSERT_EQ(problems.count(id), 1u);
      EXPECT_EQ(text(widget, "problem").rfind(problems.at(id), 0), 0u) << text(widget, "problem");
      EXPECT_EQ(text(at(widget, {"entry"}), "label"), "a");
      EXPECT_EQ(readFile(pictures() / (id + ".png")), shown[id]);
    }
    EXPECT_EQ(widgetd({"status"}).exitCode, 0);
  };

  const std::pair<JSONValue::Object, std::string> failures[] = {
      {{{"crash", JSONValue::Array{"timeline"}}}, "timeline crashed (signal 11"},
      {{{"exit", JSONValue::Object{{"timeline", 1}}}},
       "timeline failed with exit status 1: timeline refused"},
      {{{"raw", JSONValue::Object{{"timeline", "{\"entries\":[]}"}}}},
       "malformed timeline answer: "},
  };
  for (const auto& [members, problem] : failures) {
    SCOPED_TRACE(problem);
    script(members);
    expectKept(failedAnswer({"reload", "Clock"}), {{"w1", problem}, {"w2", problem}});
  }

  // An action may wait for the host and the user far longer than a timeline
  // may take: its perform is not cut off at the same limit. It is held from
  // before the hangs begin until they have been killed.
  script({{"timeline", timelineOf({{0, "a"}})}},
         {{"Stub", JSONValue::Object{{"hang", JSONValue::Array{"timeline"}}}},
          {"Other", JSONValue::Object{{"hang", JSONValue::Array{"render"}}}}});
  RunningProcess tap(WIDGETD_EXECUTABLE, {"tap", "w3", "1", "1"}, environment());
  ASSERT_TRUE(waitUntil([&] { return held("perform"); }));
  expectKept(failedAnswer({"reload", "Clock"}),
             {{"w1", "timeline took longer than 8 s and was killed"},
              {"w2", "render took longer than 8 s and was killed"}});
  release("perform");
  const auto performed = tap.wait();
  EXPECT_EQ(performed.exitCode, 0) << performed.err;
  const auto result = JSONValue::parse(performed.out).value_or(JSONValue());
  EXPECT_EQ(at(result, {"result"}), (JSONValue::Object{{"ok", true}}));

  // The hung processes are gone, each killed at the limit.
  for (const auto& request : requests()) {
    const auto pid = at(request, {"pid"}).integer().value_or(0);
    const auto stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    EXPECT_TRUE(stat.empty() || stat.find(") Z") != std::string::npos)
        << "process " << pid << " still runs";
  }

  script({{"timeline", timelineOf({{0, "b"}})}});
  const auto recovered = answer({"reload"});
  for (const auto& widget : items(at(recovered, {"reloaded"}))) {
    EXPECT_EQ(widget.find("problem"), nullptr) << text(widget, "problem");
  }
  EXPECT_EQ(pictureLabel("w1"), "b");
  EXPECT_EQ(pictureLabel("w2"), "b");
}

TEST_F(WidgetService, RunsOneProcessPerExtensionAtATimeAndCoalescesReloads) {
  startService({"--time-limit", kHeld, appex.string()});
  for (int i = 0; i < 3; ++i) answer({"place", "--kind", "Clock", "--family", "small"});
  // The first batch's timelines are held until all ten lines have come.
  setScript(JSONValue::Object{
      {"timeline", timelineOf({{0, "a"}})},
      {"hold", JSONValue::Object{{"timeline", holdUntilReleased("timeline")}}}});
  const auto before = requests().size();
  for (int i = 0; i < 10; ++i) sendReload("reload-all\n");
  ASSERT_TRUE(waitUntil([&] { return held("timeline"); }));
  // The loop has gone round since the last line was sent: it has them all.
  answer({"status"});
  release("timeline");
  answer({"reload"});  // answered once a batch that began after it has run
  auto after = requests();
  std::erase_if(after, [](const JSONValue& request) { return text(request, "event") == "held"; });

  std::size_t timelines = 0;
  for (std::size_t i = before; i < after.size(); ++i) {
    if (text(after[i], "request") == "timeline" && text(after[i], "event") == "start") ++timelines;
  }
  // The first line starts a batch of three; the other nine join the next.
  // The control request's own batch may come on top.
  EXPECT_GE(timelines, 6u);
  EXPECT_LE(timelines, 9u);
  // Every process ended before the next began.
  for (std::size_t i = 0; i + 1 < after.size(); ++i) {
    if (text(after[i], "event") == "start") {
      EXPECT_EQ(text(after[i + 1], "event"), "end") << i;
      EXPECT_EQ(at(after[i + 1], {"pid"}).integer(), at(after[i], {"pid"}).integer()) << i;
    }
  }
}

TEST_F(WidgetService, ATapOnALinkOpensTheHostWithTheUrlAndReloadsTheKind) {
  startService({appex.string()});
  answer({"place", "--kind", "Clock", "--family", "small"});
  setScript(JSONValue::Object{
      {"timeline", timelineOf({{0, "after"}})},
      {"tap", JSONValue::Object{{"link", "stub://widget/open?task=t 1&x=;rm -rf"}}}});
  const auto tapped = answer({"tap", "w1", "10", "20.5"});
  EXPECT_EQ(text(tapped, "action"), "link");
  EXPECT_EQ(text(tapped, "url"), "stub://widget/open?task=t 1&x=;rm -rf");
  EXPECT_EQ(text(tapped, "application"), (dir / "Stub.app").string());
  EXPECT_EQ(text(at(tapped, {"widget", "entry"}), "label"),
            "after");  // answered after the redraw
  // The host runs detached: its line is there once it is there whole.
  const std::string opened = "stub://widget/open?task=t 1&x=;rm -rf\n";  // one argument, no shell
  waitUntil([&] { return readFile(dir / "host.log") == opened; });
  EXPECT_EQ(readFile(dir / "host.log"), opened);

  bool tapSeen = false;
  for (const auto& request : requests()) {
    if (text(request, "request") != "tap") continue;
    tapSeen = true;
    const auto& arguments = items(at(request, {"arguments"}));
    const auto point = std::find(arguments.begin(), arguments.end(), JSONValue("--at"));
    ASSERT_NE(point, arguments.end());
    EXPECT_EQ(*(point + 1), JSONValue("10,20.5"));
  }
  EXPECT_TRUE(tapSeen);
}

// A reload or a tap whose widgets could not all be redrawn fails: its status
// says so, and one line names the first widget not redrawn, while its answer
// still shows each widget as it stands. Before, both exited 0.
TEST_F(WidgetService, AReloadOrATapThatCouldNotRedrawFails) {
  startService({appex.string()});
  answer({"place", "--kind", "Clock", "--family", "small"});
  answer({"place", "--kind", "Clock", "--family", "small"});
  const JSONValue::Object intent{
      {"intent", JSONValue::Object{{"type", "Toggle"}, {"parameters", JSONValue::Object{}}}}};
  setScript({{"timeline", timelineOf({{0, "b"}})},
             {"exit", JSONValue::Object{{"render", 1}}},
             {"tap", intent}});
  const std::string problem = "render failed with exit status 1: render refused by the script";
  const std::string told = "widgetd: could not redraw 2 widgets, w1: " + problem + "\n";

  const auto reloaded = widgetd({"reload"});
  EXPECT_EQ(reloaded.exitCode, 1);
  EXPECT_EQ(reloaded.err, told);
  const auto list = items(at(JSONValue::parse(reloaded.out).value_or(JSONValue()), {"reloaded"}));
  ASSERT_EQ(list.size(), 2u) << reloaded.out;
  for (const auto& widget : list) EXPECT_EQ(text(widget, "problem"), problem);

  const auto tapped = widgetd({"tap", "w2", "1", "1"});
  EXPECT_EQ(tapped.exitCode, 1);
  EXPECT_EQ(tapped.err, told);
  const auto tap = JSONValue::parse(tapped.out).value_or(JSONValue());
  EXPECT_EQ(text(tap, "action"), "intent") << tapped.out;
  EXPECT_EQ(text(at(tap, {"widget"}), "problem"), problem);

  // Drawn again, each succeeds.
  setScript({{"timeline", timelineOf({{0, "c"}})}, {"tap", intent}});
  const auto redrawn = widgetd({"reload", "Clock"});
  EXPECT_EQ(redrawn.exitCode, 0) << redrawn.err;
  EXPECT_EQ(redrawn.err, "");
  EXPECT_EQ(text(answer({"tap", "w1", "1", "1"}), "action"), "intent");
}

TEST_F(WidgetService, ATapOnAnIntentPerformsIt) {
  startService({appex.string()});
  answer({"place", "--kind", "Clock", "--family", "small"});
  auto script = JSONValue::Object{
      {"timeline", timelineOf({{0, "a"}})},
      {"tap", JSONValue::Object{
                  {"intent", JSONValue::Object{{"type", "ToggleIntent"},
                                               {"parameters", JSONValue::Object{{"on", true}}}}}}}};
  setScript(script);
  const auto tapped = answer({"tap", "w1", "1", "1"});
  EXPECT_EQ(text(tapped, "action"), "intent");
  EXPECT_EQ(at(tapped, {"result"}), (JSONValue::Object{{"ok", true}}));
  const auto all = requests();
  const auto perform = std::find_if(all.begin(), all.end(),
                                    [](const auto& r) { return text(r, "request") == "perform"; });
  ASSERT_NE(perform, all.end());
  EXPECT_EQ(at(*perform, {"arguments"}),
            (JSONValue::Array{"ToggleIntent", "--parameters", R"({"on":true})"}));
  EXPECT_EQ(text(*perform, "now"), "");  // an intent runs at the real now

  script["perform"] = JSONValue::Object{{"error", "待办内容已更新，请刷新小组件后重试。"}};
  setScript(script);
  const auto failed = widgetd({"tap", "w1", "1", "1"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.err, "widgetd: 待办内容已更新，请刷新小组件后重试。\n");
  EXPECT_NE(failed.out.find(R"("result":{"error":"待办内容已更新，请刷新小组件后重试。"})"),
            std::string::npos);

  script["tap"] = JSONValue::Object{};
  setScript(script);
  EXPECT_EQ(text(answer({"tap", "w1", "169", "169"}), "action"), "none");
}

TEST_F(WidgetService, RefusesBadRequestsWithOneLine) {
  startService({appex.string()});
  answer({"place", "--kind", "Clock", "--family", "small"});
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string error;
  };
  const Case cases[] = {
      {{"tap", "w1", "170", "10"},
       1,
       "widgetd: the point (170, 10) lies outside widget w1, which is 170 x 170 points\n"},
      {{"tap", "w1", "-1", "10"},
       1,
       "widgetd: the point (-1, 10) lies outside widget w1, which is 170 x 170 points\n"},
      {{"tap", "w1", "1e300", "10"},  // told in a few characters, not three hundred
       1,
       "widgetd: the point (1e+300, 10) lies outside widget w1, which is 170 x 170 points\n"},
      {{"tap", "w9", "1", "1"}, 1, "widgetd: no widget has the id w9\n"},
      {{"remove", "w9"}, 1, "widgetd: no widget has the id w9\n"},
      {{"place", "--kind", "Clock", "--family", "huge"},
       64,
       "widgetd: unknown family: huge (small, medium, large, extraLarge)\n"},
      {{"place", "--kind", "Clock", "--family", "large"},
       64,
       "widgetd: Clock does not support the family large\n"},
      {{"place", "--kind", "Dial", "--family", "small"},
       1,
       "widgetd: no installed extension offers the kind Dial\n"},
      {{"place", "--kind", "Clock", "--family", "small", "--extension", "other"},
       1,
       "widgetd: no extension other is installed\n"},
      {{"place", "--kind", "Clock", "--family", "small", "--extension", ""},
       64,
       "widgetd: extension must be a non-empty string\n"},
      // Over the service's line limit once written as JSON (each byte as
      // \u0001): answered before the client has sent it all.
      {{"place", "--kind", std::string(100000, '\x01'), "--family", std::string(100000, '\x01')},
       64,
       "widgetd: the request is too long\n"},
  };
  for (const auto& test : cases) {
    const auto result = widgetd(test.arguments);
    EXPECT_EQ(result.exitCode, test.status) << test.arguments.front();
    EXPECT_EQ(result.err, test.error);
    EXPECT_EQ(result.out, "");
  }
  // Malformed command lines never reach the service.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"tap", "w1", "x", "1"},
           {"tap", "w1"},
           {"place", "--kind", "Clock"},
           {"frobnicate"},
           {"place", "--kind", "Clock", "--family", "small", "--configuration", "[1]"},
           // Not UTF-8, which a request's JSON carries.
           {"reload", "\xff"},
           {"place", "--kind", "Clock\xc3", "--family", "small"}}) {
    const auto result = widgetd(arguments);
    EXPECT_EQ(result.exitCode, 64) << arguments.front();
    EXPECT_EQ(result.err.rfind("widgetd: ", 0), 0u);
  }
  // The extension judges a configuration as its editor would.
  setScript(JSONValue::Object{{"timeline", timelineOf({{0, "a"}})},
                              {"configurationError", "unknown view"}});
  const auto refused =
      widgetd({"place", "--kind", "Clock", "--family", "small", "--configuration", R"({"v":1})"});
  EXPECT_EQ(refused.exitCode, 64);
  EXPECT_EQ(refused.err, "widgetd: configuration failed with exit status 64: unknown view\n");
  EXPECT_EQ(items(at(answer({"list"}), {"widgets"})).size(), 1u);
}

TEST_F(WidgetService, AnswersARequestItCannotTakeWithAnError) {
  startService({appex.string()});
  const auto overlong = "{\"command\":\"list\",\"x\":\"" + std::string(2 * 1024 * 1024, 'x');
  const std::string tooLong = "{\"error\":\"the request is too long\",\"status\":64}\n";
  const std::string notAString =
      "{\"error\":\"extension must be a non-empty string\",\"status\":64}\n";
  const std::string place = "{\"command\":\"place\",\"kind\":\"Clock\",\"family\":\"small\",";
  struct Case {
    const char* what;
    std::string bytes;
    bool thenClose;
    std::string reply;
  };
  const Case cases[] = {
      {"an over-long line", overlong + "\"}\n", false, tooLong},
      {"an over-long line, the client waiting for the answer", overlong, false, tooLong},
      {"an over-long line, the client done sending", overlong, true, tooLong},
      {"an over-long line, then one that would pass", overlong + "\"}\n{\"command\":\"list\"}\n",
       false, tooLong},
      {"an extension that is a number", place + "\"extension\":5}\n", false, notAString},
      {"an extension that is an object", place + "\"extension\":{}}\n", false, notAString},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(sendControl(test.bytes, test.thenClose), test.reply) << test.what;
  }
  EXPECT_TRUE(items(at(answer({"list"}), {"widgets"})).empty());
}

TEST_F(WidgetService, ClientsThatDoNotReadTheirAnswersHoldNobodyUp) {
  // A desktop whose list is far more than a socket holds.
  const std::string notes(1024 * 1024, 'n');
  fs::create_directories(state);
  writeFile(state / "desktop.json",
            JSONValue(JSONValue::Object{
                          {"version", 1},
                          {"extensions", JSONValue::Array{}},
                          {"widgets", JSONValue::Array{JSONValue::Object{
                                          {"id", "w1"},
                                          {"extension", "test.elsewhere"},
                                          {"kind", "Clock"},
                                          {"family", "small"},
                                          {"configuration", JSONValue::Object{{"notes", notes}}}}}},
                          {"nextWidgetNumber", 2}})
                .encoded());
  fs::permissions(state, fs::perms::owner_all);
  fs::permissions(state / "desktop.json", fs::perms::owner_read | fs::perms::owner_write);
  // The service's patience with clients that take none of their answer,
  // lengthened from 5 s to far more than the test can take: the clients
  // below that never read are still there when the test reads at last.
  overrides["PLATFORM_WIDGETD_PATIENCE"] = "3600";
  startService({appex.string()});
  // Whether a reply is the whole list, its one widget's notes included.
  const auto isTheList = [&notes](const std::string& reply) {
    const auto parsed = JSONValue::parse(reply.substr(0, reply.find('\n')));
    const auto* widgets = parsed ? parsed->find("answer") : nullptr;
    widgets = widgets ? widgets->find("widgets") : nullptr;
    if (!widgets || !widgets->array() || widgets->array()->size() != 1) return false;
    const auto* configuration = widgets->array()->front().find("configuration");
    return configuration && text(*configuration, "notes") == notes;
  };

  // Three clients ask for the list and never read it; each answer has begun
  // (filled its socket) before anyone else asks.
  std::vector<platform::foundation::FileDescriptor> stalled;
  for (int i = 0; i < 3; ++i) {
    stalled.push_back(connectTo(state / "control.sock"));
    ASSERT_TRUE(stalled.back().isOpen());
    const std::string list = "{\"command\":\"list\"}\n";
    ASSERT_EQ(::send(stalled.back().get(), list.data(), list.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(list.size()));
    pollfd begun{stalled.back().get(), POLLIN, 0};
    ASSERT_EQ(::poll(&begun, 1, static_cast<int>(kPrompt.count() * 1000)), 1);
  }

  // Others are served meanwhile, a status at once (see
  // expectStatusWhileOthersWait), a list in full.
  expectStatusWhileOthersWait();
  EXPECT_TRUE(isTheList(sendControl("{\"command\":\"list\"}\n")));

  // Once they read, each gets its whole answer.
  for (const auto& fd : stalled) {
    const auto reply = readUntilClosed(fd.get(), Clock::now() + std::chrono::seconds(60));
    EXPECT_TRUE(isTheList(reply)) << reply.size() << " bytes";
  }
}

// Every connection counts against a limit that leaves the service the
// descriptors its own work needs, those waiting for a redraw too: the
// oldest give way to newer ones and hear so, status is answered at once,
// the redraw they wait for is made, and the loop never spins.
TEST_F(WidgetService, ClientsWaitingForARedrawLeaveTheServiceItsDescriptors) {
  startService({"--time-limit", kHeld, appex.string()}, 128);
  answer({"place", "--kind", "Clock", "--family", "small"});
  // The redraw is held until every client below has come.
  setScript(JSONValue::Object{
      {"timeline", timelineOf({{0, "b"}})},
      {"hold", JSONValue::Object{{"timeline", holdUntilReleased("timeline")}}}});
  const auto control = state / "control.sock";
  const auto deadline = Clock::now() + std::chrono::seconds(30);

  std::vector<platform::foundation::FileDescriptor> waiting;
  for (int i = 0; i < 181; ++i) {
    waiting.push_back(connectBy(control, deadline));
    ASSERT_TRUE(waiting.back().isOpen()) << "connection " << i << " was never taken";
    ASSERT_TRUE(sendWhole(waiting.back().get(), "{\"command\":\"reload\"}\n"));
  }
  for (int i = 0; i < 3; ++i) expectStatusWhileOthersWait();

  // With everyone waiting on the held redraw there is nothing to do, and the
  // loop waits: one that spins (on a connection it will not take, say) uses
  // the whole second. Measured over a quiet second rather than over the test,
  // since the work before it costs more the faster the machine gets through it.
  const auto quietFrom = Clock::now();
  const auto processorAtFirst = processorSeconds(service->pid());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto quiet = std::chrono::duration<double>(Clock::now() - quietFrom).count();
  EXPECT_LT(processorSeconds(service->pid()) - processorAtFirst, quiet / 4)
      << "over " << quiet << " s";
  release("timeline");

  // Each hears something: the oldest that they were let go (the first may
  // have had its own redraw before that), the newest their redraw.
  std::vector<int> statuses;
  for (const auto& fd : waiting) {
    const auto reply = JSONValue::parse(firstLine(readUntilClosed(fd.get(), deadline)));
    const auto* status = reply ? reply->find("status") : nullptr;
    statuses.push_back(status ? static_cast<int>(status->integer().value_or(-1)) : -1);
    if (statuses.back() == 1) {
      EXPECT_EQ(text(*reply, "error"),
                "the widget service had too many connections at once and let this one go for a "
                "newer one before answering; the request goes on");
    }
  }
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), -1), 0) << "left without a word";
  EXPECT_GE(std::count(statuses.begin(), statuses.end(), 1), 181 - 128);
  EXPECT_TRUE(std::is_sorted(statuses.begin() + 1, statuses.end(), std::greater<>()))
      << "a newer client was let go before an older one";
  EXPECT_EQ(statuses.back(), 0);

  // Its own work never went short.
  EXPECT_EQ(pictureLabel("w1"), "b");
  const auto stopped = stopService();
  EXPECT_EQ(stopped.exitCode, 0) << stopped.err.substr(stopped.err.find("runtime error"), 300);
  EXPECT_EQ(stopped.err.find("Too many open files"), std::string::npos) << stopped.err;
}

// Idle connections, on either socket, lock no one out: the oldest give way
// to newer ones, so status is answered at once and a reload line sent on a
// fresh connection is acted on.
TEST_F(WidgetService, IdleConnectionsLockNoOneOut) {
  startService({appex.string()}, 128);
  answer({"place", "--kind", "Clock", "--family", "small"});
  const std::pair<const char*, fs::path> floods[] = {{"control", state / "control.sock"},
                                                     {"reload", reloadSocket}};
  for (const auto& [name, socket] : floods) {
    SCOPED_TRACE(std::string("idle connections to the ") + name + " socket");
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    std::vector<platform::foundation::FileDescriptor> idle;
    for (int i = 0; i < 300; ++i) {
      idle.push_back(connectBy(socket, deadline));
      ASSERT_TRUE(idle.back().isOpen()) << "connection " << i << " was never taken";
    }
    for (int i = 0; i < 8; ++i) expectStatusWhileOthersWait();

    const auto label = std::string("fresh after the ") + name + " flood";
    setScript(JSONValue::Object{{"timeline", timelineOf({{0, label}})}});
    {
      const auto fresh = connectBy(reloadSocket, deadline);
      ASSERT_TRUE(fresh.isOpen());
      ASSERT_TRUE(sendWhole(fresh.get(), "reload-all\n"));
    }
    EXPECT_TRUE(waitUntil([&] { return pictureLabel("w1") == label; }));

    // Those let go are the oldest, as many as it takes to keep within its
    // descriptors; a control client hears why.
    std::vector<pollfd> entries;
    for (const auto& fd : idle) entries.push_back({fd.get(), POLLIN, 0});
    ::poll(entries.data(), entries.size(), 0);
    std::vector<bool> letGo;
    for (const auto& entry : entries) letGo.push_back(entry.revents != 0);
    EXPECT_GE(std::count(letGo.begin(), letGo.end(), true), 300 - 128);
    EXPECT_TRUE(std::is_sorted(letGo.begin(), letGo.end(), std::greater<>()))
        << "a newer connection was let go before an older one";
    if (socket != reloadSocket) {
      EXPECT_EQ(readUntilClosed(idle.front().get(), deadline),
                "{\"error\":\"the widget service had too many connections at once and let this "
                "one go for a newer one before it sent a whole request\",\"status\":1}\n");
    }
  }
}

// With no descriptor left to accept with, the loop looks again a moment
// later instead of spinning, and serves once there are descriptors again.
TEST_F(WidgetService, WithNoDescriptorLeftTheLoopWaitsInsteadOfSpinning) {
#if defined(__SANITIZE_ADDRESS__)
  // The asan-ubsan build's vptr check opens a pipe to probe every object it
  // checks: with none left it finds every object's vptr invalid.
  GTEST_SKIP() << "a process with no descriptor left cannot run UndefinedBehaviorSanitizer";
#endif
  startService({});
  const auto pid = service->pid();
  rlimit given{};
  ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, nullptr, &given), 0);
  rlimit none = given;
  none.rlim_cur = lowestFreeDescriptor(pid);  // every number below it is taken
  ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &none, nullptr), 0);

  const auto processorAtFirst = processorSeconds(pid);
  const auto asked = Clock::now();
  const auto fd = connectBy(state / "control.sock", asked + kPrompt);
  ASSERT_TRUE(fd.isOpen());  // waiting to be taken
  ASSERT_TRUE(sendWhole(fd.get(), "{\"command\":\"status\"}\n"));
  EXPECT_EQ(readUntilClosed(fd.get(), asked + std::chrono::seconds(1)), "");
  EXPECT_LT(processorSeconds(pid) - processorAtFirst, 0.25) << "over a second";

  ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &given, nullptr), 0);
  // Served once there are descriptors again: the loop looks every 100 ms;
  // the bound catches one that never looks again.
  const auto reply =
      JSONValue::parse(firstLine(readUntilClosed(fd.get(), Clock::now() + kPrompt)));
  ASSERT_TRUE(reply);
  EXPECT_EQ(at(*reply, {"status"}).integer(), 0);
  const auto log = stopService().err;
  const std::string shortage = "cannot accept connections: Too many open files";
  EXPECT_NE(log.find(shortage), std::string::npos) << log;
  EXPECT_EQ(log.find(shortage), log.rfind(shortage)) << "told more than once: " << log;
  EXPECT_NE(log.find("accepting connections again"), std::string::npos) << log;
}

TEST_F(WidgetService, TheDesktopSurvivesARestart) {
  startService({appex.string()});
  answer({"place", "--kind", "Clock", "--family", "small"});
  answer(
      {"place", "--kind", "Clock", "--family", "medium", "--configuration", R"({"city":"上海"})"});
  answer({"place", "--kind", "Clock", "--family", "small"});
  answer({"remove", "w1"});
  EXPECT_FALSE(fs::exists(pictures() / "w1.png"));
  const auto stopped = stopService();
  EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
  EXPECT_FALSE(fs::exists(state / "control.sock"));
  EXPECT_FALSE(fs::exists(reloadSocket));

  setScript(JSONValue::Object{{"timeline", timelineOf({{0, "again"}})}});
  startService({});  // the extension comes from the state this time
  EXPECT_TRUE(waitUntil(
      [&] { return pictureLabel("w2") == "again" && pictureLabel("w3") == "again"; }));
  const auto widgets = items(at(answer({"list"}), {"widgets"}));
  ASSERT_EQ(widgets.size(), 2u);
  EXPECT_EQ(text(widgets[0], "id"), "w2");
  EXPECT_EQ(at(widgets[0], {"configuration"}), (JSONValue::Object{{"city", "上海"}}));
  EXPECT_EQ(text(widgets[1], "id"), "w3");
  EXPECT_EQ(text(at(answer({"place", "--kind", "Clock", "--family", "small"}), {"widget"}), "id"),
            "w4");
}

// A place that would take the desktop past what the service loads as it
// starts is refused in one line, and nothing placed before is lost: the next
// start loads the desktop whole. Before, it was saved, and the next start
// set the desktop aside as damaged: every widget lost.
TEST_F(WidgetService, NothingIsPlacedThatWouldKeepTheDesktopFromLoading) {
  // Some 20 KB short of what is loaded: room for a small widget, none for
  // one of 40 KB (which is still less than a log's pipe holds).
  constexpr int kWidgets = 2;
  constexpr std::uintmax_t kLoaded = 16 * 1024 * 1024;
  constexpr std::size_t kNotes = 40 * 1024;
  const auto size = writeDesktopOf(kWidgets, (kLoaded - 20 * 1024) / kWidgets - 200);
  ASSERT_LT(size + 4096, kLoaded);
  ASSERT_GT(size + kNotes, kLoaded);
  startService({appex.string()});

  const auto configuration = R"({"notes":")" + std::string(kNotes, 'p') + R"("})";
  const auto refused =
      widgetd({"place", "--kind", "Clock", "--family", "small", "--configuration", configuration});
  EXPECT_EQ(refused.exitCode, 1);
  const auto told = "widgetd: cannot write " + (state / "desktop.json").string() +
                    ": the desktop would take ";
  EXPECT_EQ(refused.err.rfind(told, 0), 0u) << refused.err;
  const std::string limit = " bytes, more than the 16 MiB that are loaded back\n";
  EXPECT_TRUE(refused.err.ends_with(limit)) << refused.err;
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(at(answer({"status"}), {"widgets"}).integer(), kWidgets);
  // A small one still fits.
  EXPECT_EQ(text(at(answer({"place", "--kind", "Clock", "--family", "small"}), {"widget"}), "id"),
            "w" + std::to_string(kWidgets + 1));

  const auto stopped = stopService();
  EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
  EXPECT_LE(fs::file_size(state / "desktop.json"), kLoaded);
  startService({});
  const auto status = answer({"status"});
  EXPECT_EQ(status.find("damagedDesktop"), nullptr) << status.encoded();
  EXPECT_EQ(at(status, {"widgets"}).integer(), kWidgets + 1);
}

// A desktop that cannot be saved as the service starts (its disk full; here
// a file size limit below the desktop's size, which works as any user)
// stops it in one line with status 1, and the desktop file stays as it was.
// Before, the error went uncaught: "terminate called after throwing …",
// status 134.
TEST_F(WidgetService, ADesktopThatCannotBeSavedAtTheStartStopsItInOneLine) {
  writeDesktopOf(1, 64 * 1024);
  const auto before = readFile(state / "desktop.json");
  // The bundle is new to the desktop, which is saved with it.
  const auto started = runProcess(
      PRLIMIT_EXECUTABLE, {"--fsize=16384", "--", WIDGETD_EXECUTABLE, "run", appex.string()},
      environment());
  EXPECT_EQ(started.exitCode, 1) << started.err;
  EXPECT_EQ(started.err.rfind("widgetd: cannot write " + (state / "desktop.json").string() + ": ",
                              0),
            0u)
      << started.err;
  EXPECT_NE(started.err.find(std::strerror(EFBIG)), std::string::npos) << started.err;
  EXPECT_EQ(std::count(started.err.begin(), started.err.end(), '\n'), 1) << started.err;
  EXPECT_EQ(readFile(state / "desktop.json"), before);
  for (const auto& name : folderEntries(state))
    EXPECT_FALSE(platform::foundation::isTemporaryFileName(name)) << name;
}

TEST_F(WidgetService, KeepsADamagedDesktopAsideAndStartsEmpty) {
  writeFile(state / "desktop.json", "{\"version\":1,");
  startService({appex.string()});
  const auto status = answer({"status"});
  EXPECT_EQ(text(status, "damagedDesktop"), (state / "desktop.json.damaged").string());
  EXPECT_EQ(readFile(state / "desktop.json.damaged"), "{\"version\":1,");
  EXPECT_TRUE(items(at(answer({"list"}), {"widgets"})).empty());
  answer({"place", "--kind", "Clock", "--family", "small"});
  EXPECT_EQ(readFile(state / "desktop.json.damaged"), "{\"version\":1,");
  EXPECT_NE(stopService().err.find("desktop.json is damaged (not JSON); kept aside as"),
            std::string::npos);
}

TEST_F(WidgetService, InstallsWhatItCanAndProvisionsTheAppGroups) {
  const auto broken = installStubExtension(dir.path(), "test.broken", "Broken");
  fs::remove(broken / "Contents/MacOS/Broken");
  writeFile(broken / "Contents/MacOS/Broken", "#!/bin/sh\necho 'no kinds today' >&2\nexit 70\n");
  fs::permissions(broken / "Contents/MacOS/Broken", fs::perms::owner_all);
  makeFolders(groups);
  fs::create_directory_symlink(dir / "elsewhere", groups / "group.test.linked");
  const auto linked = installStubExtension(dir.path(), "test.linked", "Linked");

  startService(
      {appex.string(), (dir / "Missing.appex").string(), broken.string(), linked.string()});
  const auto extensions = items(at(answer({"status"}), {"extensions"}));
  std::map<std::string, std::string> problems;
  for (const auto& extension : extensions) {
    problems[text(extension, "identifier")] =
        at(extension, {"installed"}).boolean() == true ? "installed" : text(extension, "problem");
  }
  EXPECT_EQ(problems["test.stub"], "installed");
  EXPECT_EQ(problems[(dir / "Missing.appex").string()],
            "no extension bundle at " + (dir / "Missing.appex").string());
  EXPECT_EQ(problems["test.broken"], "kinds failed with exit status 70: no kinds today");
  EXPECT_EQ(
      problems["test.linked"],
      "the App Group container " + (groups / "group.test.linked").string() + " is a symbolic link");
  struct stat info {};
  ASSERT_EQ(::lstat((groups / "group.test.stub").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(
      text(at(answer({"place", "--kind", "Clock", "--family", "small"}), {"widget"}), "extension"),
      "test.stub");
}

TEST_F(WidgetService, AClientWaitingForARedrawHearsWhenTheServiceStops) {
  startService({appex.string()});
  answer({"place", "--kind", "Clock", "--family", "small"});
  setScript(JSONValue::Object{{"timeline", timelineOf({{0, "a"}})},
                              {"hang", JSONValue::Array{"timeline"}}});
  RunningProcess waiting(WIDGETD_EXECUTABLE, {"reload"}, environment());
  const auto timelinesStarted = [&] {
    const auto all = requests();
    return std::count_if(all.begin(), all.end(), [](const JSONValue& request) {
      return text(request, "request") == "timeline" && text(request, "event") == "start";
    });
  };
  ASSERT_TRUE(waitUntil([&] { return timelinesStarted() == 2; }));  // the reload's hangs
  EXPECT_EQ(stopService().exitCode, 0);
  const auto told = waiting.wait();
  EXPECT_EQ(told.exitCode, 1);
  EXPECT_EQ(told.err, "widgetd: the widget service stopped before answering\n");
  EXPECT_EQ(told.out, "");
}

TEST_F(WidgetService, OneServicePerStateFolder) {
  startService({appex.string()});
  const auto second = runProcess(WIDGETD_EXECUTABLE, {"run"}, environment());
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_EQ(second.err,
            "widgetd: another widget service uses the state folder " + state.string() + "\n");
  EXPECT_EQ(widgetd({"status"}).exitCode, 0);
  service->signal(SIGINT);
  EXPECT_EQ(service->wait().exitCode, 0);
  service.reset();
  const auto none = widgetd({"list"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.err.rfind(
                "widgetd: no widget service answers at " + (state / "control.sock").string(), 0),
            0u);
}

// A new id is never one on the desktop, whatever the counter in the file
// says, and the desktop is never lost over it.
TEST_F(WidgetService, ANewIdIsNeverOneInUseAndTheDesktopIsKept) {
  for (const std::string next : {"1", "9223372036854775807", "-4", "1e400"}) {
    SCOPED_TRACE(next);
    fs::remove_all(state);
    writeDesktop({"w1"}, next);
    startService({});
    EXPECT_EQ(text(at(answer({"place", "--kind", "Clock", "--family", "small"}), {"widget"}), "id"),
              "w2");
    answer({"remove", "w1"});
    ASSERT_EQ(items(at(answer({"list"}), {"widgets"})).size(), 1u);
    EXPECT_EQ(stopService().exitCode, 0);

    startService({});
    const auto widgets = items(at(answer({"list"}), {"widgets"}));
    ASSERT_EQ(widgets.size(), 1u);
    EXPECT_EQ(text(widgets[0], "id"), "w2");
    EXPECT_EQ(answer({"status"}).find("damagedDesktop"), nullptr);
    EXPECT_EQ(text(at(answer({"place", "--kind", "Clock", "--family", "small"}), {"widget"}), "id"),
              "w3");
    EXPECT_EQ(stopService().err.find("damaged"), std::string::npos);
    EXPECT_FALSE(fs::exists(state / "desktop.json.damaged"));
  }
}

TEST_F(WidgetService, ATimeLimitIsANumberOfSecondsOverZeroAndAtMostADay) {
  for (const std::string limit : {"1e20", "9223372036854700", "86400.001", "0", "-1", "0.0", "nan",
                                  "inf", "-inf", "1e", "", " 1", "0x10", "abc"}) {
    SCOPED_TRACE(limit);
    const auto refused = runBriefly({"run", "--time-limit", limit, appex.string()});
    EXPECT_EQ(refused.exitCode, 64);
    EXPECT_EQ(refused.err,
              "widgetd: --time-limit needs a number of seconds over 0 and at most 86400 (a day)\n");
    EXPECT_FALSE(fs::exists(state));  // nothing ran
  }
  EXPECT_EQ(runBriefly({"run", "--time-limit"}).exitCode, 64);
  // At the ends of the range it serves (a millisecond is too short for any
  // extension to install).
  startService({"--time-limit", "0.0001", appex.string()});
  EXPECT_NE(stopService().err.find("kinds took longer than 0.001 s"), std::string::npos);
  startService({"--time-limit", "86400", appex.string()});
  answer({"place", "--kind", "Clock", "--family", "small"});
  EXPECT_EQ(stopService().exitCode, 0);
}

// A state folder or desktop file that another user owns or may write to is
// not trusted: the service refuses to start, in one line, and runs nothing
// (the desktop names the extension it would run).
class UntrustedState : public WidgetService {
 protected:
  // Lays out a desktop, gives `entry` ("state" or "desktop.json") the mode
  // and owner, and expects the one-line refusal naming the problem. A case
  // of a group that may write is left out (said on the output) when the
  // test has no group of others to give.
  void expectRefused(const std::string& entry, mode_t mode, uid_t owner,
                     const std::string& problem) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
    const auto name = entry + " " + octal + " of uid " + std::to_string(owner);
    SCOPED_TRACE(name);
    fs::remove_all(state);
    writeDesktop({"w1"}, "2");
    const auto path = entry == "state" ? state : state / entry;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_EQ(::chown(path.c_str(), owner, static_cast<gid_t>(-1)), 0);
    // A group that may write is someone else only when it is not the
    // owner's private group (with others who may write, it is said all the
    // same).
    if ((mode & S_IWGRP) != 0 && (mode & S_IWOTH) == 0 && !giveSharedGroupOrLeaveOut(path, name))
      return;
    const auto refused = runBriefly({"run", appex.string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "widgetd: the " +
                               std::string(entry == "state" ? "state folder " : "desktop file ") +
                               path.string() + " " + problem +
                               "; it must be this user's and writable by no one else\n");
    EXPECT_FALSE(fs::exists(dir / "requests.log")) << "the extension ran";
    EXPECT_EQ(folderEntries(state), std::vector<std::string>{"desktop.json"});
  }
  // Made the user's own alone, it serves.
  void expectServedOnceOwned() {
    const auto me = ::geteuid();
    ASSERT_EQ(::chown(state.c_str(), me, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chown((state / "desktop.json").c_str(), me, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chmod(state.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((state / "desktop.json").c_str(), 0644), 0);
    startService({});
    EXPECT_EQ(items(at(answer({"list"}), {"widgets"})).size(), 1u);
  }
};

TEST_F(UntrustedState, RefusesAStateFolderThatOthersCanWrite) {
  const auto me = ::geteuid();
  expectRefused("state", 0777, me, "is writable by its group and others (mode 0777)");
  expectRefused("state", 0770, me, "is writable by its group (mode 0770)");
  expectRefused("state", 0703, me, "is writable by others (mode 0703)");
  expectRefused("desktop.json", 0666, me, "is writable by its group and others (mode 0666)");
  expectRefused("desktop.json", 0620, me, "is writable by its group (mode 0620)");
  expectServedOnceOwned();
}

TEST_F(UntrustedState, RefusesAStateFolderOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  expectRefused("state", 0700, 65534, "belongs to another user (uid 65534, not 0)");
  expectRefused("desktop.json", 0600, 65534, "belongs to another user (uid 65534, not 0)");
  expectServedOnceOwned();
}

// The state folder is trusted only when no other user can change anything
// on its way: every folder from "/" root's or the user's and writable by no
// one else unless sticky, every link followed root's or the user's. Else the
// service refuses in one line and runs nothing, and a client will not talk to
// what answers there. The default folder, made where it is missing, serves.
TEST_F(WidgetService, RefusesAStateFolderWhoseWayAnotherUserCanChange) {
  const std::string rule =
      "; every folder and link on its way must be root's or this user's, and no folder on it "
      "writable by others unless sticky";
  struct Case {
    std::string name;
    std::string folder;  // the state folder, under the test's folder
    std::string link;    // when set, a link of the user's at `folder` leads here instead
    std::string open;    // a folder on the way that others may write to
    mode_t mode;         // its mode
  };
  const Case cases[] = {
      {"in a folder anyone may write to", "open/state", "", "open", 0777},
      {"in a folder its group may write to", "group/state", "", "group", 0770},
      {"two folders under one others may write to", "a/b/state", "", "a", 0703},
      {"through the user's link into a folder anyone may write to", "state", "open/real", "open",
       0777},
  };
  // Without a reload socket too, whose absence is said only once started.
  overrides = {{"PLATFORM_WIDGET_CENTER_SOCKET", ""}, {"XDG_RUNTIME_DIR", ""}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    state = dir / test.folder;
    const auto real = test.link.empty() ? state : dir / test.link;
    makeFolders(real);
    if (!test.link.empty()) fs::create_directory_symlink(real, state);
    writeDesktop({"w1"}, "2");
    // A group that may write is someone else only when it is not the
    // owner's private group (with others who may write, it is said all the
    // same): without a group of others to give, the case is left out (said
    // on the output) and the others still run.
    if ((test.mode & S_IWGRP) != 0 && (test.mode & S_IWOTH) == 0 &&
        !giveSharedGroupOrLeaveOut(dir / test.open, test.name))
      continue;
    ASSERT_EQ(::chmod((dir / test.open).c_str(), test.mode), 0);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(test.mode));
    const auto writable = test.mode == 0777   ? "its group and others"
                          : test.mode == 0770 ? "its group"
                                              : "others";
    const auto refusal = "widgetd: the state folder " + state.string() + " is reached through " +
                         (dir / test.open).string() + ", which is writable by " + writable +
                         " (mode " + mode + ") and is not sticky" + rule + "\n";

    const auto refused = runBriefly({"run", appex.string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, refusal);
    EXPECT_FALSE(fs::exists(dir / "requests.log")) << "the extension ran";
    EXPECT_EQ(folderEntries(real), std::vector<std::string>{"desktop.json"});
    const auto client = widgetd({"status"});
    EXPECT_EQ(client.exitCode, 1);
    EXPECT_EQ(client.err, refusal);
    ASSERT_EQ(::chmod((dir / test.open).c_str(), 0755), 0);
  }

  // The default under XDG_STATE_HOME, made where it is missing (owner-only)
  // and judged as made, serves.
  state = dir / "xdg/platform/widgetd";
  overrides = {{"PLATFORM_WIDGETD_DIR", ""}, {"XDG_STATE_HOME", (dir / "xdg").string()}};
  startService({appex.string()});
  answer({"place", "--kind", "Clock", "--family", "small"});
  EXPECT_TRUE(fs::exists(state / "desktop.json"));
  for (const auto& folder : {dir / "xdg", dir / "xdg/platform", state}) {
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
  }
}

// A link that another user made in a sticky folder such as /tmp, leading to a
// folder of this user's: whoever made it could swap it for another.
TEST_F(WidgetService, RefusesALinkOfAnotherUserOnTheWayToTheStateFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link of another user";
  const auto real = dir / "real";
  state = real;
  writeDesktop({"w1"}, "2");
  fs::create_directory(dir / "shared");
  ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
  state = dir / "shared/state";
  fs::create_directory_symlink(real, state);
  ASSERT_EQ(::lchown(state.c_str(), 65534, 65534), 0);
  const auto refusal = "widgetd: the state folder " + state.string() + " is reached through " +
                       state.string() +
                       ", which is a symbolic link of another user (uid 65534); every folder and "
                       "link on its way must be root's or this user's, and no folder on it "
                       "writable by others unless sticky\n";

  const auto refused = runBriefly({"run", appex.string()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, refusal);
  EXPECT_FALSE(fs::exists(dir / "requests.log")) << "the extension ran";
  EXPECT_EQ(folderEntries(real), std::vector<std::string>{"desktop.json"});
  EXPECT_EQ(widgetd({"status"}).err, refusal);

  // The same link of the user's own serves.
  ASSERT_EQ(::lchown(state.c_str(), 0, 0), 0);
  startService({});
  EXPECT_EQ(items(at(answer({"list"}), {"widgets"})).size(), 1u);
}

// Every folder the service is given is judged by the rule the state folder
// is judged by: an App Group root of another user has nothing made in it and
// its extension is not run, with one line saying so.
TEST_F(WidgetService, MakesNothingInAnAppGroupRootOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  fs::create_directories(groups);
  ASSERT_EQ(::chown(groups.c_str(), 65534, 65534), 0);
  const auto refusal = "the App Group folder " + groups.string() +
                       " belongs to another user (uid 65534, not 0); it must be this user's and "
                       "writable by no one else";
  startService({appex.string()});
  const auto extensions = items(at(answer({"status"}), {"extensions"}));
  ASSERT_EQ(extensions.size(), 1u);
  EXPECT_EQ(text(extensions[0], "problem"), refusal);
  const auto log = stopService().err;
  EXPECT_NE(log.find("cannot install " + appex.string() + ": " + refusal + "\n"), std::string::npos)
      << log;
  EXPECT_TRUE(folderEntries(groups).empty());
  EXPECT_FALSE(fs::exists(dir / "requests.log")) << "the extension ran";
}

// A bundle is judged with every folder on its way at install, before anything
// of it is read or run, and again before each start: one put in another
// user's hands after it was installed runs no more.
TEST_F(WidgetService, RunsNoBundleThatAnotherUserCouldChange) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  const auto rule =
      "; every folder and link on its way must be root's or this user's, and no folder on it "
      "writable by others unless sticky";
  fs::create_directories(dir / "theirs");
  const auto foreign = installStubExtension(dir / "theirs", "test.foreign", "Foreign");
  ASSERT_EQ(::chown((dir / "theirs").c_str(), 65534, 65534), 0);
  startService({appex.string(), foreign.string()});
  std::map<std::string, std::string> problems;
  const auto status = answer({"status"});
  for (const auto& extension : items(at(status, {"extensions"}))) {
    const auto* installed = extension.find("installed");
    problems[text(extension, "identifier")] =
        installed && installed->boolean() == true ? "installed" : text(extension, "problem");
  }
  EXPECT_EQ(problems["test.stub"], "installed");
  EXPECT_EQ(problems[foreign.string()], "the extension bundle " + foreign.string() +
                                            " is reached through " + (dir / "theirs").string() +
                                            ", which belongs to another user (uid 65534)" + rule);
  answer({"place", "--kind", "Clock", "--family", "small"});
  const auto all = requests();
  EXPECT_EQ(std::count_if(all.begin(), all.end(),
                          [](const JSONValue& request) {
                            return text(request, "request") == "kinds" && text(request, "event") == "start";
                          }),
            1)
      << "the foreign one ran";
  const auto before = requests().size();

  ASSERT_EQ(::chown((dir / "Stub.app").c_str(), 65534, 65534), 0);
  const auto reloaded = failedAnswer({"reload"});
  const auto* list = reloaded.find("reloaded");
  ASSERT_TRUE(list && list->array() && list->array()->size() == 1u) << reloaded.encoded();
  const auto& widget = list->array()->front();
  const auto executable = appex / "Contents/MacOS/Stub";
  EXPECT_EQ(text(widget, "problem"), "the bundle's file " + executable.string() +
                                         " is reached through " + (dir / "Stub.app").string() +
                                         ", which belongs to another user (uid 65534)" + rule);
  EXPECT_EQ(requests().size(), before) << "the extension ran after its folder became another user's";
  ASSERT_TRUE(widget.find("entry"));
  EXPECT_EQ(text(at(widget, {"entry"}), "label"), "a");  // the last good picture stays
}

// The reload socket's folder is judged too, and the socket's mode is the
// socket's own from the start, whatever the umask.
TEST_F(WidgetService, ListensOnlyInAFolderNoOtherUserCanReach) {
  fs::create_directories(dir / "open");
  ASSERT_EQ(::chmod((dir / "open").c_str(), 0777), 0);
  reloadSocket = dir / "open/run/reload.sock";
  overrides = {{"PLATFORM_WIDGET_CENTER_SOCKET", reloadSocket.string()}};
  const auto refused = runBriefly({"run", appex.string()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "widgetd: the socket folder " + (dir / "open/run").string() +
                             " is reached through " + (dir / "open").string() +
                             ", which is writable by its group and others (mode 0777) and is not "
                             "sticky; every folder and link on its way must be root's or this "
                             "user's, and no folder on it writable by others unless sticky\n");
  EXPECT_FALSE(fs::exists(dir / "open/run"));
  EXPECT_FALSE(fs::exists(dir / "requests.log")) << "the extension ran";

  ASSERT_EQ(::chmod((dir / "open").c_str(), 0755), 0);
  startService({appex.string()});
  struct stat status {};
  ASSERT_EQ(::lstat(reloadSocket.c_str(), &status), 0);
  EXPECT_TRUE(S_ISSOCK(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(fs::status(dir / "open/run").permissions(), fs::perms::owner_all);
}

// desktop.json is judged on the descriptor that is read: a file put in its
// place after the judgement (here while the service waits to take the reload
// socket, whose queue a listener of the test holds full) is never the one
// loaded, even one that others may write to.
TEST_F(WidgetService, LoadsTheDesktopFileItJudgedNotOnePutInItsPlaceLater) {
  makeFolders(state);
  writeFile(state / "desktop.json",
            R"({"version":1,"extensions":[],"widgets":[],"nextWidgetNumber":1})");
  platform::foundation::FileDescriptor holder(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, reloadSocket.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(holder.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(holder.get(), 0), 0);
  // Connections until the queue is full: the service's own then waits.
  std::vector<platform::foundation::FileDescriptor> queued;
  for (int i = 0; i < 16; ++i) {
    platform::foundation::FileDescriptor client(
        ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      break;
    queued.push_back(std::move(client));
  }
  ASSERT_FALSE(queued.empty());

  service = std::make_unique<RunningProcess>(WIDGETD_EXECUTABLE, std::vector<std::string>{"run"},
                                             environment());
  // The control socket comes just before the reload socket: from then on the
  // service is past its judgement and waits.
  ASSERT_TRUE(waitUntil([&] { return fs::exists(state / "control.sock"); }));
  writeFile(dir / "swapped.json", R"({"version":1,"extensions":[")" + appex.string() +
                                      R"("],"widgets":[{"id":"w7","extension":"test.stub",)"
                                      R"("kind":"Clock","family":"small"}],"nextWidgetNumber":8})");
  ASSERT_EQ(::chmod((dir / "swapped.json").c_str(), 0666), 0);
  fs::rename(dir / "swapped.json", state / "desktop.json");
  queued.clear();
  holder.closeQuietly();  // its waiting connect is refused: no one listens there

  ASSERT_TRUE(waitUntil([&] { return widgetd({"status"}).exitCode == 0; })) << stopService().err;
  EXPECT_TRUE(items(at(answer({"list"}), {"widgets"})).empty());
  EXPECT_FALSE(fs::exists(dir / "requests.log")) << "the extension of the file put there ran";
  EXPECT_EQ(stopService().exitCode, 0);
}

// A tap's link reaches the host only as a URL; anything else fails the tap
// and starts nothing, and an empty link is no link.
TEST_F(WidgetService, ATapOpensOnlyAURL) {
  startService({appex.string()});
  answer({"place", "--kind", "Clock", "--family", "small"});
  const std::pair<JSONValue, std::string> refused[] = {
      {"--help", "starts with \"-\""},
      {std::string("a\0b", 3), "holds a control character"},
      {std::string("stub://x\0--help", 15), "holds a control character"},
      {"stub://x\n--help", "holds a control character"},
      {"no scheme", "has no scheme"},
      {"/bin/sh", "has no scheme"},
      {"stub://" + std::string(5000, 'a'), "is longer than 4096 bytes"},
      {5, "is not text"},
      {JSONValue::Object{{"url", "stub://x"}}, "is not text"},
  };
  for (const auto& [link, problem] : refused) {
    SCOPED_TRACE(problem);
    setScript(JSONValue::Object{{"timeline", timelineOf({{0, "a"}})},
                                {"tap", JSONValue::Object{{"link", link}}}});
    const auto tapped = widgetd({"tap", "w1", "1", "1"});
    EXPECT_EQ(tapped.exitCode, 1);
    EXPECT_EQ(tapped.err, "widgetd: tap: the link " + problem + "; nothing was opened\n");
    EXPECT_EQ(tapped.out, "");
  }
  // An empty link is no link: an intent beside it runs, alone it is nothing.
  const auto intent =
      JSONValue::Object{{"type", "ToggleIntent"}, {"parameters", JSONValue::Object{{"on", true}}}};
  for (const JSONValue& empty : {JSONValue(""), JSONValue()}) {
    setScript(JSONValue::Object{{"timeline", timelineOf({{0, "a"}})},
                                {"tap", JSONValue::Object{{"link", empty}, {"intent", intent}}}});
    EXPECT_EQ(text(answer({"tap", "w1", "1", "1"}), "action"), "intent");
    setScript(JSONValue::Object{{"timeline", timelineOf({{0, "a"}})},
                                {"tap", JSONValue::Object{{"link", empty}}}});
    EXPECT_EQ(text(answer({"tap", "w1", "1", "1"}), "action"), "none");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(dir / "host.log")) << readFile(dir / "host.log");
}

// A request's process dies with the service, kill -9 included; the host
// application a tap opened does not.
TEST_F(WidgetService, NothingOfARequestOutlivesAKilledServiceButTheHostDoes) {
  // The host runs until the test lets go of a lock it holds (the kernel lets
  // go of it when the test's process dies, however it dies).
  const auto lifeline = dir / "lifeline";
  platform::foundation::FileDescriptor holding(
      ::open(lifeline.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_TRUE(holding.isOpen());
  ASSERT_EQ(::flock(holding.get(), LOCK_EX), 0);
  const auto host = dir / "Stub.app/Contents/MacOS/Stub";
  fs::remove(host);
  writeFile(host, "#!/bin/sh\necho $$ > '" + (dir / "host.pid").string() +
                      "'\nexec flock -s '" + lifeline.string() + "' true\n");
  fs::permissions(host, fs::perms::owner_all);
  startService({appex.string()});
  answer({"place", "--kind", "Clock", "--family", "small"});
  setScript(JSONValue::Object{{"timeline", timelineOf({{0, "a"}})},
                              {"tap", JSONValue::Object{{"link", "stub://open"}}}});
  EXPECT_EQ(text(answer({"tap", "w1", "1", "1"}), "action"), "link");
  ASSERT_TRUE(waitUntil([&] { return readFile(dir / "host.pid").ends_with('\n'); }));
  const auto hostPid = std::stoll(readFile(dir / "host.pid"));
  // Whatever the outcome, neither the host nor the hung request outlives the test.
  const StartedElsewhere hostProcess(hostPid);

  setScript(JSONValue::Object{{"timeline", timelineOf({{0, "a"}})},
                              {"hang", JSONValue::Array{"timeline"}}});
  sendReload("reload-all\n");
  ASSERT_TRUE(waitUntil([&] { return unfinished("timeline") != 0; }));
  const auto hung = unfinished("timeline");
  const StartedElsewhere hungProcess(hung);
  ASSERT_TRUE(running(hung));
  service->signal(SIGKILL);
  EXPECT_EQ(service->wait().exitCode, 128 + SIGKILL);
  service.reset();

  EXPECT_TRUE(waitUntil([&] { return !running(hung); }))
      << "the request outlived the service";
  EXPECT_TRUE(running(hostPid)) << "the host died with the service";
}

// What a killed run left half-written is swept at the next start, and what a
// failed render left goes at once, a folder included, never what a link in
// it leads to.
TEST_F(WidgetService, SweepsItsTemporariesAndWhatAFailedRenderLeft) {
  const std::string uuid = "6f1c2d3e-4b5a-4978-8a9b-0c1d2e3f4a5b";
  const auto outside = dir / "outside";
  writeFile(outside / "precious.txt", "keep me");
  writeDesktop({"w1"}, "2");
  writeFile(pictures() / (".w1." + uuid + ".png"), "half a picture");
  writeFile(pictures() / (".w1." + uuid + ".json/inner/file"), "a folder where a tree was due");
  fs::create_directory_symlink(outside, pictures() / (".w1." + uuid + ".json/inner/link"));
  writeFile(state / ("." + uuid + ".tmp"), "half a desktop");
  startService({});  // answering: the sweep is done
  for (const auto& left : {pictures() / (".w1." + uuid + ".png"),
                           pictures() / (".w1." + uuid + ".json"), state / ("." + uuid + ".tmp")}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(left))) << left;
  }
  EXPECT_EQ(folderEntries(outside), std::vector<std::string>{"precious.txt"});
  ASSERT_TRUE(waitUntil([&] { return fs::exists(pictures() / "w1.png"); }));

  setScript(
      JSONValue::Object{{"timeline", timelineOf({{0, "b"}})}, {"outAsFolder", outside.string()}});
  const auto reloaded = failedAnswer({"reload"});
  const auto& widget = at(reloaded, {"reloaded", 0});
  EXPECT_EQ(text(widget, "problem").rfind("the extension drew no readable file at", 0), 0u)
      << text(widget, "problem");
  // Its drawing folder is gone by the answer.
  EXPECT_EQ(folderEntries(pictures()),
            (std::vector<std::string>{"index.html", "w1.json", "w1.png"}));
  EXPECT_EQ(folderEntries(outside), std::vector<std::string>{"precious.txt"});
  EXPECT_EQ(readFile(outside / "precious.txt"), "keep me");
  EXPECT_NE(stopService().err.find("removed 3 temporary file(s) an earlier run left in " +
                                   state.string()),
            std::string::npos);
  // What the service has the extension draw into is what its sweep takes.
  std::size_t renders = 0;
  for (const auto& request : requests()) {
    if (text(request, "request") != "render" || text(request, "event") != "start") continue;
    ++renders;
    const auto& arguments = items(at(request, {"arguments"}));
    const auto out = std::find(arguments.begin(), arguments.end(), JSONValue("--out"));
    ASSERT_TRUE(out != arguments.end() && out + 1 != arguments.end());
    const fs::path drawing = *(out + 1)->string();
    EXPECT_EQ(drawing.parent_path(), pictures());
    EXPECT_TRUE(platform::widgetd::isServiceTemporary(drawing.filename().string(), true))
        << drawing;
  }
  EXPECT_GE(renders, 2u);
}

}  // namespace
}  // namespace plenda::testing
