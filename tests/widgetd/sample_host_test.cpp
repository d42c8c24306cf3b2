// The whole loop: widgetd with the real extension inside a copy of the built
// Plenda.app, whose application is the sample host.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "tests/support/reply.h"
#include "tests/widgetd/widget_service_fixture.h"

namespace plenda::testing {
namespace {

namespace fs = std::filesystem;
using platform::foundation::JSONValue;

class WholeLoop : public WidgetServiceFixture {
 protected:
  WholeLoop() : app(dir / "Plenda.app") {
    fs::copy(PLENDA_APP_DIR, app, fs::copy_options::recursive);
    widgets = app / "Contents/PlugIns/PlendaWidgets.appex/Contents/MacOS/PlendaWidgets";
  }

  std::map<std::string, std::string> environment() const override {
    auto variables = WidgetServiceFixture::environment();
    variables["TZ"] = "Asia/Shanghai";
    variables["PLENDA_DATA_DIR"] = (dir / "data").string();
    // In a sanitized build the host's Node loads a Ferrow module that carries
    // the sanitizer, whose runtime must come first; Node's own memory is
    // kept until exit, so leaks are not looked for in this process tree.
    if (const std::string runtime = NODE_SANITIZER_RUNTIME; !runtime.empty()) {
      variables["LD_PRELOAD"] = runtime;
      variables["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
    }
    return variables;
  }

  // Why the loop cannot run with this kind yet: the extension refuses to
  // draw it (its view is still to come) or knows no tap request.
  std::optional<std::string> missingView(const std::string& kind, const std::string& family) const {
    const auto drawn = runProcess(
        widgets,
        {"render", "--kind", kind, "--family", family, "--out", (dir / "probe.png").string()},
        environment());
    if (drawn.exitCode != 0)
      return "the extension cannot draw " + kind + " yet: " + firstLine(drawn.err);
    const auto tapped = runProcess(
        widgets, {"tap", "--kind", kind, "--family", family, "--at", "1,1"}, environment());
    if (tapped.exitCode != 0)
      return "the extension takes no taps on " + kind + " yet: " + firstLine(tapped.err);
    return std::nullopt;
  }
  static std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

  // The service with the bundle's extension, and the host's first snapshot.
  void startLoop() {
    startService({(app / "Contents/PlugIns/PlendaWidgets.appex").string()});
    const auto opened = runProcess(app / "Contents/MacOS/Plenda", {}, environment());
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
  }

  JSONValue model() const {
    return JSONValue::parse(readFile(dir / "data/model.json")).value_or(JSONValue());
  }
  static JSONValue tree(const JSONValue& widget) {
    return JSONValue::parse(readFile(textAt(widget, {"tree"}))).value_or(JSONValue());
  }

  // Nodes of a laid-out tree that match, in drawing order.
  static void collect(const JSONValue& node, const std::function<bool(const JSONValue&)>& match,
                      std::vector<const JSONValue*>& found) {
    if (match(node)) found.push_back(&node);
    if (const auto* children = node.find("children"); children && children->array()) {
      for (const auto& child : *children->array()) collect(child, match, found);
    }
  }
  static std::vector<const JSONValue*> nodesUnder(
      const JSONValue& node, const std::function<bool(const JSONValue&)>& match) {
    std::vector<const JSONValue*> found;
    collect(node, match, found);
    return found;
  }
  static std::vector<const JSONValue*> nodes(const JSONValue& tree,
                                             const std::function<bool(const JSONValue&)>& match) {
    return nodesUnder(at(tree, {"root"}), match);
  }
  static bool shows(const JSONValue& node, const std::string& text) {
    return !nodesUnder(node, [&](const JSONValue& candidate) {
              const auto* shown = candidate.find("text");
              return shown && shown->string() && *shown->string() == text;
            }).empty();
  }
  static double number(const JSONValue& node, std::string_view frameKey) {
    return at(node, {"frame", frameKey}).number().value_or(NAN);
  }
  // Where to tap the checkbox of the row titled `title`, not ticked off yet:
  // the button that runs its intent. Nothing when there is none.
  static std::optional<std::pair<std::string, std::string>> checkbox(const JSONValue& tree,
                                                                     const std::string& title) {
    const auto rows = nodes(tree, [&](const JSONValue& node) {
      const auto* toggle = node.find("toggle");
      return toggle && at(*toggle, {"isOn"}).boolean() == false && shows(node, title);
    });
    if (rows.empty()) return std::nullopt;
    const auto boxes = nodesUnder(*rows.front(), [](const JSONValue& node) { return node.find("intent"); });
    if (boxes.empty()) return std::nullopt;
    const auto& box = *boxes.front();
    return std::pair{std::to_string(number(box, "x") + number(box, "width") / 2),
                     std::to_string(number(box, "y") + number(box, "height") / 2)};
  }

  fs::path app;
  fs::path widgets;
};

TEST_F(WholeLoop, ATapOnACheckboxCompletesTheToDoThroughTheHostAndTheRowShowsIt) {
  if (const auto missing = missingView("DayPlenda", "medium")) GTEST_SKIP() << *missing;
  startLoop();
  const auto placed = answer({"place", "--kind", "DayPlenda", "--family", "medium"});
  const auto& widget = at(placed, {"widget"});
  ASSERT_EQ(widget.find("problem"), nullptr) << at(widget, {"problem"}).encoded();
  // The row of "回复客户邮件": a toggle, off, whose checkbox is the button that runs its intent.
  const auto box = checkbox(tree(widget), "回复客户邮件");
  ASSERT_TRUE(box) << readFile(textAt(widget, {"tree"}));

  const auto tapped = answer({"tap", "w1", box->first, box->second});
  EXPECT_EQ(textAt(tapped, {"action"}), "intent");
  EXPECT_EQ(textAt(tapped, {"intent", "type"}), "SetPlendaCompleteIntent");
  EXPECT_EQ(at(tapped, {"result"}), (JSONValue::Object{{"ok", true}}));

  EXPECT_EQ(at(model(), {"todos", 0, "complete"}).boolean(), true);
  // The answer came after the redraw: the row is ticked off in the new picture.
  const auto after = tree(at(tapped, {"widget"}));
  EXPECT_FALSE(nodes(after,
                     [](const JSONValue& node) {
                       const auto* toggle = node.find("toggle");
                       return toggle && at(*toggle, {"isOn"}).boolean() == true &&
                              shows(node, "回复客户邮件");
                     })
                   .empty())
      << readFile(textAt(tapped, {"widget", "tree"}));
}

// When the intent cannot start the host because another user could change
// it, the widget says that the launch failed, and the service's log says
// why, as it does for a link.
TEST_F(WholeLoop, AnIntentThatCannotStartTheHostSaysWhyInTheServiceLog) {
  if (const auto missing = missingView("DayPlenda", "medium")) GTEST_SKIP() << *missing;
  startLoop();
  const auto placed = answer({"place", "--kind", "DayPlenda", "--family", "medium"});
  const auto box = checkbox(tree(at(placed, {"widget"})), "回复客户邮件");
  ASSERT_TRUE(box) << readFile(textAt(placed, {"widget", "tree"}));
  fs::permissions(app / "Contents/MacOS", fs::perms(0757));

  const auto tapped = widgetd({"tap", "w1", box->first, box->second});
  EXPECT_EQ(tapped.exitCode, 1);
  const std::string launchFailed = "未能唤起 Plenda清单，请打开应用后重试。";
  EXPECT_EQ(tapped.err, "widgetd: " + launchFailed + "\n");
  EXPECT_EQ(at(model(), {"todos", 0, "complete"}).boolean(), false);
  const auto log = stopService().err;
  EXPECT_NE(log.find("SetPlendaCompleteIntent failed: " + launchFailed + "; the application " +
                     (app / "Contents/MacOS/Plenda").string() + " is reached through " +
                     (app / "Contents/MacOS").string() +
                     ", which is writable by others (mode 0757) and is not sticky; every folder "
                     "and link on its way must be root's or this user's, and no folder on it "
                     "writable by others unless sticky\n"),
            std::string::npos)
      << log;
}

TEST_F(WholeLoop, TheFocusButtonStartsTheTimerAndATapElsewhereOpensTheHostWithTheWidgetsLink) {
  if (const auto missing = missingView("TomatoFocus", "small")) GTEST_SKIP() << *missing;
  startLoop();
  const auto placed = answer({"place", "--kind", "TomatoFocus", "--family", "small"});
  const auto before = tree(at(placed, {"widget"}));
  const auto buttons = nodes(before, [](const JSONValue& node) {
    const auto* intent = node.find("intent");
    return intent && textAt(*intent, {"type"}) == "ControlTomatoIntent";
  });
  ASSERT_EQ(buttons.size(), 1u) << readFile(textAt(placed, {"widget", "tree"}));
  const auto& button = *buttons.front();
  const auto started =
      answer({"tap", "w1", std::to_string(number(button, "x") + number(button, "width") / 2),
              std::to_string(number(button, "y") + number(button, "height") / 2)});
  EXPECT_EQ(at(started, {"result"}), (JSONValue::Object{{"ok", true}}));
  EXPECT_EQ(textAt(model(), {"focus", "status"}), "startTomatoTime");
  EXPECT_TRUE(shows(at(tree(at(started, {"widget"})), {"root"}), "专注中"));

  // The header carries no button: a tap there follows the widget's link.
  const auto linked = answer({"tap", "w1", "20", "20"});
  EXPECT_EQ(textAt(linked, {"action"}), "link");
  const auto url = textAt(linked, {"url"});
  EXPECT_EQ(url, "plenda://widget/tomato?account=" + textAt(model(), {"accountKey"}));
  ASSERT_TRUE(waitUntil([&] {
    const auto current = model();
    const auto* opened = current.find("opened");
    return opened && opened->array() && !opened->array()->empty() &&
           textAt(opened->array()->front(), {"url"}) == url;
  }));
}

}  // namespace
}  // namespace plenda::testing
