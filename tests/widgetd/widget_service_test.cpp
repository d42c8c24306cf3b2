// widgetd as a process, with the stub extension: timelines, reloads, failures
// of the extension, taps, the desktop across restarts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>

#include "tests/widgetd/widget_service_fixture.h"

namespace plenda::testing {
namespace {

namespace fs = std::filesystem;
using platform::foundation::JSONValue;

class WidgetService : public WidgetServiceFixture {
 protected:
  WidgetService() : appex(installStubExtension(dir.path())) {
    setScript(JSONValue::Object{{"timeline", timelineOf({{0, "a"}})}});
  }

  std::map<std::string, std::string> environment() const override {
    auto variables = WidgetServiceFixture::environment();
    variables["STUB_EXTENSION_SCRIPT"] = (dir / "script.json").string();
    variables["STUB_HOST_LOG"] = (dir / "host.log").string();
    return variables;
  }

  // What the stub answers from now on; every request is noted in its log.
  // The service may start the stub at any moment, and the stub reads the
  // script as it starts: it is replaced whole.
  void setScript(JSONValue::Object script) {
    script["log"] = (dir / "requests.log").string();
    replaceFile(dir / "script.json", JSONValue(std::move(script)).encoded());
  }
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
  std::vector<JSONValue> requests() const {
    std::vector<JSONValue> lines;
    const auto text = readFile(dir / "requests.log");
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
      lines.push_back(JSONValue::parse(text.substr(start, end - start)).value_or(JSONValue()));
    }
    return lines;
  }
  static std::string text(const JSONValue& value, std::string_view key) {
    const auto* member = value.find(key);
    return member && member->string() ? *member->string() : "";
  }
  fs::path appex;
};

TEST_F(WidgetService, DrawsAPlacedWidgetAndRedrawsItWhenTheNextEntryComes) {
  setScript(JSONValue::Object{{"timeline", timelineOf({{0, "now"}, {1500, "soon"}})}});
  startService({appex.string()});
  const auto placed = answer({"place", "--kind", "Clock", "--family", "small"});
  const auto& widget = *placed.find("widget");
  EXPECT_EQ(text(widget, "id"), "w1");
  EXPECT_EQ(text(widget, "picture"), (pictures() / "w1.png").string());
  EXPECT_EQ(text(*widget.find("entry"), "label"), pictureLabel("w1"));
  // On a loaded machine the timeline may come back only after the second
  // entry's date: then that entry is the first one drawn, and the first never.
  const bool firstDrawn = text(*widget.find("entry"), "label") == "now";

  ASSERT_TRUE(waitUntil([&] { return pictureLabel("w1") == "soon"; }, 15000));
  const auto shown = listed("w1");
  EXPECT_EQ(shown.find("entryIndex")->integer(), 1);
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
    const auto* arguments = request.find("arguments")->array();
    const auto entry =
        *(std::find(arguments->begin(), arguments->end(), JSONValue("--entry")) + 1)->string();
    ++drawn[entry];
    const double due = std::stod(askedAt) * 1000 + (entry == "1" ? 1500 : 0);
    EXPECT_GE(*request.find("at")->number(), std::floor(due))
        << "entry " << entry << " drawn before its date";
  }
  using Renders = std::map<std::string, int>;
  EXPECT_EQ(drawn, (firstDrawn ? Renders{{"0", 2}, {"1", 2}} : Renders{{"1", 2}}));
}

TEST_F(WidgetService, AnEntryWhoseDateComesWhileTheOneBeforeIsDrawnIsDrawnAtOnce) {
  // Drawing the first entry (a picture, then a tree) outlasts the second's date.
  setScript(JSONValue::Object{{"timeline", timelineOf({{0, "now"}, {500, "soon"}})},
                              {"delay", JSONValue::Object{{"render", 400}}}});
  startService({appex.string()});
  answer({"place", "--kind", "Clock", "--family", "small"});
  ASSERT_TRUE(waitUntil([&] { return pictureLabel("w1") == "soon"; }));
  EXPECT_EQ(listed("w1").find("entryIndex")->integer(), 1);
}

TEST_F(WidgetService, ANewWidgetKeepsTheInitialConfigurationItIsGiven) {
  setScript(JSONValue::Object{{"timeline", timelineOf({{0, "a"}})},
                              {"initial", JSONValue::Object{{"view", "v-1"}}}});
  startService({appex.string()});
  const auto placed = answer({"place", "--kind", "Clock", "--family", "small"});
  EXPECT_EQ(*placed.find("widget")->find("configuration"), (JSONValue::Object{{"view", "v-1"}}));
  setScript(JSONValue::Object{{"timeline", timelineOf({{0, "b"}})},
                              {"initial", JSONValue::Object{{"view", "v-2"}}}});
  answer({"reload"});
  for (const auto& request : requests()) {
    if (text(request, "request") != "timeline" && text(request, "request") != "render") continue;
    const auto* arguments = request.find("arguments")->array();
    const auto given =
        std::find(arguments->begin(), arguments->end(), JSONValue("--configuration"));
    ASSERT_NE(given, arguments->end());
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
  ASSERT_TRUE(waitUntil([&] { return pictureLabel("w1") == "new"; }, 15000));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(pictureLabel("w2"), "old");

  // Lines that are no request are ignored, an over-long one is dropped, and
  // the requests around them still count.
  sendReload("hello\nreload-kind " + std::string(400, 'x') + "\nreload-kind clock\nreload-all\n");
  ASSERT_TRUE(waitUntil([&] { return pictureLabel("w2") == "new"; }, 15000));
  const auto log = stopService().err;
  EXPECT_NE(log.find("reload-kind Clock: w1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("dropped an over-long reload request"), std::string::npos) << log;
  EXPECT_NE(log.find("reload-all: w1 w2\n"), std::string::npos) << log;
}

TEST_F(WidgetService, KeepsTheLastPictureWhenARequestHangsCrashesOrAnswersNonsense) {
  // A limit that a busy machine's Node start fits in, well short of the 10 s.
  startService({"--time-limit", "3", appex.string()});
  answer({"place", "--kind", "Clock", "--family", "small"});
  const auto picture = readFile(pictures() / "w1.png");

  const std::pair<JSONValue::Object, std::string> failures[] = {
      {{{"hang", JSONValue::Array{"timeline"}}}, "timeline took longer than 3 s and was killed"},
      {{{"crash", JSONValue::Array{"timeline"}}}, "timeline crashed (signal 11"},
      {{{"exit", JSONValue::Object{{"timeline", 1}}}},
       "timeline failed with exit status 1: timeline refused"},
      {{{"raw", JSONValue::Object{{"timeline", "{\"entries\":[]}"}}}},
       "malformed timeline answer: "},
      {{{"timeline", timelineOf({{0, "x"}})}, {"hang", JSONValue::Array{"render"}}},
       "render took longer than 3 s and was killed"},
  };
  for (const auto& [script, problem] : failures) {
    SCOPED_TRACE(problem);
    setScript(script);
    const auto reloaded = answer({"reload"});
    const auto& widget = reloaded.find("reloaded")->array()->front();
    EXPECT_EQ(text(widget, "problem").rfind(problem, 0), 0u) << text(widget, "problem");
    EXPECT_EQ(readFile(pictures() / "w1.png"), picture);
    EXPECT_EQ(text(*widget.find("entry"), "label"), "a");
    EXPECT_EQ(widgetd({"status"}).exitCode, 0);
  }
  // The hung processes are gone, each killed at the limit.
  for (const auto& request : requests()) {
    const auto pid = request.find("pid")->integer().value_or(0);
    const auto stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    EXPECT_TRUE(stat.empty() || stat.find(") Z") != std::string::npos)
        << "process " << pid << " still runs";
  }
  // An action may wait for the host and the user far longer than a
  // timeline may take: its perform is not cut off at the same limit.
  setScript(JSONValue::Object{
      {"tap",
       JSONValue::Object{{"intent", JSONValue::Object{{"type", "ToggleIntent"},
                                                      {"parameters", JSONValue::Object{}}}}}},
      {"delay", JSONValue::Object{{"perform", 3500}}}});
  const auto tapped = answer({"tap", "w1", "1", "1"});
  EXPECT_EQ(*tapped.find("result"), (JSONValue::Object{{"ok", true}}));

  setScript(JSONValue::Object{{"timeline", timelineOf({{0, "b"}})}});
  const auto recovered = answer({"reload"});
  EXPECT_EQ(recovered.find("reloaded")->array()->front().find("problem"), nullptr);
  EXPECT_EQ(pictureLabel("w1"), "b");
}

TEST_F(WidgetService, RunsOneProcessPerExtensionAtATimeAndCoalescesReloads) {
  setScript(JSONValue::Object{{"timeline", timelineOf({{0, "a"}})},
                              {"delay", JSONValue::Object{{"timeline", 150}}}});
  startService({appex.string()});
  for (int i = 0; i < 3; ++i) answer({"place", "--kind", "Clock", "--family", "small"});
  const auto before = requests().size();
  for (int i = 0; i < 10; ++i) sendReload("reload-all\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  answer({"reload"});  // answered once a batch that began after it has run
  const auto after = requests();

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
      EXPECT_EQ(after[i + 1].find("pid")->integer(), after[i].find("pid")->integer()) << i;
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
  EXPECT_EQ(text(*tapped.find("widget")->find("entry"), "label"),
            "after");  // answered after the redraw
  // The host runs detached: its line is there once it is there whole.
  const std::string opened = "stub://widget/open?task=t 1&x=;rm -rf\n";  // one argument, no shell
  waitUntil([&] { return readFile(dir / "host.log") == opened; });
  EXPECT_EQ(readFile(dir / "host.log"), opened);

  bool tapSeen = false;
  for (const auto& request : requests()) {
    if (text(request, "request") != "tap") continue;
    tapSeen = true;
    const auto* arguments = request.find("arguments")->array();
    const auto at = std::find(arguments->begin(), arguments->end(), JSONValue("--at"));
    ASSERT_NE(at, arguments->end());
    EXPECT_EQ(*(at + 1), JSONValue("10,20.5"));
  }
  EXPECT_TRUE(tapSeen);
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
  EXPECT_EQ(*tapped.find("result"), (JSONValue::Object{{"ok", true}}));
  const auto all = requests();
  const auto perform = std::find_if(all.begin(), all.end(),
                                    [](const auto& r) { return text(r, "request") == "perform"; });
  ASSERT_NE(perform, all.end());
  EXPECT_EQ(*perform->find("arguments"),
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
           {"place", "--kind", "Clock", "--family", "small", "--configuration", "[1]"}}) {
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
  EXPECT_EQ(answer({"list"}).find("widgets")->array()->size(), 1u);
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
      [&] { return pictureLabel("w2") == "again" && pictureLabel("w3") == "again"; }, 15000));
  const auto widgets = *answer({"list"}).find("widgets")->array();
  ASSERT_EQ(widgets.size(), 2u);
  EXPECT_EQ(text(widgets[0], "id"), "w2");
  EXPECT_EQ(*widgets[0].find("configuration"), (JSONValue::Object{{"city", "上海"}}));
  EXPECT_EQ(text(widgets[1], "id"), "w3");
  EXPECT_EQ(text(*answer({"place", "--kind", "Clock", "--family", "small"}).find("widget"), "id"),
            "w4");
}

TEST_F(WidgetService, KeepsADamagedDesktopAsideAndStartsEmpty) {
  writeFile(state / "desktop.json", "{\"version\":1,");
  startService({appex.string()});
  const auto status = answer({"status"});
  EXPECT_EQ(text(status, "damagedDesktop"), (state / "desktop.json.damaged").string());
  EXPECT_EQ(readFile(state / "desktop.json.damaged"), "{\"version\":1,");
  EXPECT_TRUE(answer({"list"}).find("widgets")->array()->empty());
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
  fs::create_directories(groups);
  fs::create_directory_symlink(dir / "elsewhere", groups / "group.test.linked");
  const auto linked = installStubExtension(dir.path(), "test.linked", "Linked");

  startService(
      {appex.string(), (dir / "Missing.appex").string(), broken.string(), linked.string()});
  const auto extensions = *answer({"status"}).find("extensions")->array();
  std::map<std::string, std::string> problems;
  for (const auto& extension : extensions) {
    problems[text(extension, "identifier")] =
        extension.find("installed")->boolean() == true ? "installed" : text(extension, "problem");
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
      text(*answer({"place", "--kind", "Clock", "--family", "small"}).find("widget"), "extension"),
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

}  // namespace
}  // namespace plenda::testing
