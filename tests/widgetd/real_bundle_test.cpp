// widgetd with a widget bundle built on the real bundle code (the counter
// extension): real pictures and trees, taps found by hit testing, intents
// performed by the bundle.
#include <gtest/gtest.h>

#include "tests/support/reply.h"
#include "tests/widgetd/widget_service_fixture.h"

namespace plenda::testing {
namespace {

namespace fs = std::filesystem;
using platform::foundation::JSONValue;

// Installs the counter extension in the fixture's temporary directory and leaves starting the
// service to the test. The helpers read a widget's laid-out tree and turn a node into a point to
// tap.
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
    // A node is tried before its children, so an outer match wins over a nested one.
    if (node.find(key)) {
      const auto& frame = at(node, {"frame"});
      const auto centre = [&](const char* origin, const char* length) {
        return std::to_string(numberAt(frame, {origin}) + numberAt(frame, {length}) / 2);
      };
      return {centre("x", "width"), centre("y", "height")};
    }
    if (const auto* children = node.find("children"); children && children->array()) {
      for (const auto& child : *children->array()) {
        // An empty x means no match in this branch, so the search moves on to the next child.
        if (auto found = centreOf(child, key); !found.first.empty()) return found;
      }
    }
    return {};
  }
  static JSONValue treeOf(const JSONValue& widget) {
    return JSONValue::parse(readFile(textAt(widget, {"tree"}))).value_or(JSONValue());
  }

  fs::path appex;
};

TEST_F(RealBundle, DrawsWithTheBundleAndRoutesItsButtonAndLink) {
  startService({appex.string()});
  const auto placed = at(answer({"place", "--kind", "Counter", "--family", "small"}), {"widget"});
  ASSERT_EQ(placed.find("problem"), nullptr) << textAt(placed, {"problem"});
  // The hex escape ends before P, which is no hex digit, so this is the byte 0x89 followed by the
  // letters PNG.
  EXPECT_EQ(readFile(textAt(placed, {"picture"})).substr(0, 4), "\x89PNG");
  const auto tree = treeOf(placed);
  EXPECT_EQ(at(tree, {"size", "width"}).number(), 170);
  EXPECT_NE(tree.encoded().find(R"("text":"count 0")"), std::string::npos);

  const auto [buttonX, buttonY] = centreOf(at(tree, {"root"}), "intent");
  ASSERT_FALSE(buttonX.empty());
  const auto added = answer({"tap", "w1", buttonX, buttonY});
  EXPECT_EQ(textAt(added, {"action"}), "intent");
  EXPECT_EQ(
      at(added, {"intent"}),
      (JSONValue::Object{{"type", "AddIntent"}, {"parameters", JSONValue::Object{{"by", 1}}}}));
  EXPECT_EQ(at(added, {"result"}), (JSONValue::Object{{"ok", true}}));
  // The count was 0 and `by` is 1; the answer to the tap already carries the updated widget.
  EXPECT_EQ(at(added, {"widget", "entry", "count"}), JSONValue(1));
  EXPECT_NE(treeOf(at(added, {"widget"})).encoded().find(R"("text":"count 1")"), std::string::npos);

  // The tree dates from before the button was tapped, so this relies on the link staying in place
  // when the count changes.
  const auto [linkX, linkY] = centreOf(at(tree, {"root"}), "link");
  const auto linked = answer({"tap", "w1", linkX, linkY});
  EXPECT_EQ(textAt(linked, {"url"}), "counter://opened?count=1");
  // The log may not be written yet when the answer arrives, hence the wait. Comparing the whole
  // file also shows that the link was opened just once.
  ASSERT_TRUE(
      waitUntil([&] { return readFile(dir / "host.log") == "counter://opened?count=1\n"; }));

  EXPECT_EQ(textAt(answer({"tap", "w1", "160", "160"}), {"action"}), "none");
}

}  // namespace
}  // namespace plenda::testing
