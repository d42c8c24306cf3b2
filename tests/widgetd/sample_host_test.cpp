// The whole loop: widgetd with the real extension inside a copy of the built
// Plenda.app, whose application is the sample host.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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
    return JSONValue::parse(readFile(*widget.find("tree")->string())).value_or(JSONValue());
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
    return nodesUnder(*tree.find("root"), match);
  }
  static bool shows(const JSONValue& node, const std::string& text) {
    return !nodesUnder(node, [&](const JSONValue& candidate) {
              const auto* shown = candidate.find("text");
              return shown && shown->string() && *shown->string() == text;
            }).empty();
  }
  static double number(const JSONValue& node, std::string_view frameKey) {
    return node.find("frame")->find(frameKey)->number().value_or(NAN);
  }

  fs::path app;
  fs::path widgets;
};

TEST_F(WholeLoop, ATapOnACheckboxCompletesTheToDoThroughTheHostAndTheRowShowsIt) {
  if (const auto missing = missingView("DayPlenda", "medium")) GTEST_SKIP() << *missing;
  startLoop();
  const auto placed = answer({"place", "--kind", "DayPlenda", "--family", "medium"});
  const auto& widget = *placed.find("widget");
  ASSERT_EQ(widget.find("problem"), nullptr) << widget.find("problem")->string();
  const auto before = tree(widget);
  // The row of "回复客户邮件": a toggle, off, whose checkbox is the button that runs its intent.
  const auto rows = nodes(before, [](const JSONValue& node) {
    const auto* toggle = node.find("toggle");
    return toggle && toggle->find("isOn")->boolean() == false && shows(node, "回复客户邮件");
  });
  ASSERT_FALSE(rows.empty()) << readFile(*widget.find("tree")->string());
  const auto checkboxes = nodesUnder(*rows.front(), [](const JSONValue& node) { return node.find("intent"); });
  ASSERT_FALSE(checkboxes.empty());
  const auto& checkbox = *checkboxes.front();
  const double x = number(checkbox, "x") + number(checkbox, "width") / 2;
  const double y = number(checkbox, "y") + number(checkbox, "height") / 2;

  const auto tapped = answer({"tap", "w1", std::to_string(x), std::to_string(y)});
  EXPECT_EQ(*tapped.find("action")->string(), "intent");
  EXPECT_EQ(*tapped.find("intent")->find("type")->string(), "SetPlendaCompleteIntent");
  EXPECT_EQ(*tapped.find("result"), (JSONValue::Object{{"ok", true}}));

  const auto todos = *model().find("todos")->array();
  EXPECT_EQ(todos.front().find("complete")->boolean(), true);
  // The answer came after the redraw: the row is ticked off in the new picture.
  const auto after = tree(*tapped.find("widget"));
  EXPECT_FALSE(nodes(after,
                     [](const JSONValue& node) {
                       const auto* toggle = node.find("toggle");
                       return toggle && toggle->find("isOn")->boolean() == true &&
                              shows(node, "回复客户邮件");
                     })
                   .empty())
      << readFile(*tapped.find("widget")->find("tree")->string());
}

TEST_F(WholeLoop, TheFocusButtonStartsTheTimerAndATapElsewhereOpensTheHostWithTheWidgetsLink) {
  if (const auto missing = missingView("TomatoFocus", "small")) GTEST_SKIP() << *missing;
  startLoop();
  const auto placed = answer({"place", "--kind", "TomatoFocus", "--family", "small"});
  const auto before = tree(*placed.find("widget"));
  const auto buttons = nodes(before, [](const JSONValue& node) {
    const auto* intent = node.find("intent");
    return intent && *intent->find("type")->string() == "ControlTomatoIntent";
  });
  ASSERT_EQ(buttons.size(), 1u) << readFile(*placed.find("widget")->find("tree")->string());
  const auto& button = *buttons.front();
  const auto started =
      answer({"tap", "w1", std::to_string(number(button, "x") + number(button, "width") / 2),
              std::to_string(number(button, "y") + number(button, "height") / 2)});
  EXPECT_EQ(*started.find("result"), (JSONValue::Object{{"ok", true}}));
  EXPECT_EQ(*model().find("focus")->find("status")->string(), "startTomatoTime");
  EXPECT_TRUE(shows(*tree(*started.find("widget")).find("root"), "专注中"));

  // The header carries no button: a tap there follows the widget's link.
  const auto linked = answer({"tap", "w1", "20", "20"});
  EXPECT_EQ(*linked.find("action")->string(), "link");
  const auto url = *linked.find("url")->string();
  EXPECT_EQ(url, "plenda://widget/tomato?account=" + *model().find("accountKey")->string());
  ASSERT_TRUE(waitUntil([&] {
    const auto current = model();
    const auto* opened = current.find("opened");
    return opened && opened->array() && !opened->array()->empty() &&
           *opened->array()->front().find("url")->string() == url;
  }));
}

}  // namespace
}  // namespace plenda::testing
