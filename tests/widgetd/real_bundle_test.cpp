// widgetd with a widget bundle built on the real bundle code (the counter
// extension): real pictures and trees, taps found by hit testing, intents
// performed by the bundle.
#include <gtest/gtest.h>

#include "tests/widgetd/widget_service_fixture.h"

namespace plenda::testing {
namespace {

namespace fs = std::filesystem;
using platform::foundation::JSONValue;

class RealBundle : public WidgetServiceFixture {
 protected:
  RealBundle() : appex(installCounterExtension(dir.path())) {}
  std::map<std::string, std::string> environment() const override {
    auto variables = WidgetServiceFixture::environment();
    variables["COUNTER_HOST_LOG"] = (dir / "host.log").string();
    return variables;
  }

  // The centre of the first node of the widget's tree that has `key`.
  static std::pair<std::string, std::string> centreOf(const JSONValue& node, std::string_view key) {
    if (node.find(key)) {
      const auto& frame = *node.find("frame");
      const auto centre = [&](const char* origin, const char* length) {
        return std::to_string(*frame.find(origin)->number() + *frame.find(length)->number() / 2);
      };
      return {centre("x", "width"), centre("y", "height")};
    }
    if (const auto* children = node.find("children"); children && children->array()) {
      for (const auto& child : *children->array()) {
        if (auto found = centreOf(child, key); !found.first.empty()) return found;
      }
    }
    return {};
  }
  static JSONValue treeOf(const JSONValue& widget) {
    return JSONValue::parse(readFile(*widget.find("tree")->string())).value_or(JSONValue());
  }

  fs::path appex;
};

TEST_F(RealBundle, DrawsWithTheBundleAndRoutesItsButtonAndLink) {
  startService({appex.string()});
  const auto placed = *answer({"place", "--kind", "Counter", "--family", "small"}).find("widget");
  ASSERT_EQ(placed.find("problem"), nullptr) << *placed.find("problem")->string();
  EXPECT_EQ(readFile(*placed.find("picture")->string()).substr(0, 4), "\x89PNG");
  const auto tree = treeOf(placed);
  EXPECT_EQ(*tree.find("size")->find("width")->number(), 170);
  EXPECT_NE(tree.encoded().find(R"("text":"count 0")"), std::string::npos);

  const auto [buttonX, buttonY] = centreOf(*tree.find("root"), "intent");
  ASSERT_FALSE(buttonX.empty());
  const auto added = answer({"tap", "w1", buttonX, buttonY});
  EXPECT_EQ(*added.find("action")->string(), "intent");
  EXPECT_EQ(
      *added.find("intent"),
      (JSONValue::Object{{"type", "AddIntent"}, {"parameters", JSONValue::Object{{"by", 1}}}}));
  EXPECT_EQ(*added.find("result"), (JSONValue::Object{{"ok", true}}));
  EXPECT_EQ(*added.find("widget")->find("entry")->find("count"), JSONValue(1));
  EXPECT_NE(treeOf(*added.find("widget")).encoded().find(R"("text":"count 1")"), std::string::npos);

  const auto [linkX, linkY] = centreOf(*tree.find("root"), "link");
  const auto linked = answer({"tap", "w1", linkX, linkY});
  EXPECT_EQ(*linked.find("url")->string(), "counter://opened?count=1");
  ASSERT_TRUE(
      waitUntil([&] { return readFile(dir / "host.log") == "counter://opened?count=1\n"; }));

  EXPECT_EQ(*answer({"tap", "w1", "160", "160"}).find("action")->string(), "none");
}

}  // namespace
}  // namespace plenda::testing
