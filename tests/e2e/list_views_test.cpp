// The list widgets drawn by the real extension from the example snapshot,
// and a to-do completed from its checkbox through the stand-in host.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/json_value.h"
#include "tests/e2e/installed_extension.h"
#include "tests/support/extension_bundle.h"
#include "tests/support/process.h"
#include "tests/support/reply.h"
#include "tests/support/snapshot_fixture.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using platform::foundation::JSONValue;
using namespace plenda::testing;

// Two tests put this view in the overview's `--configuration`; the test that draws every family
// passes no configuration at all.
const std::string kView = "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab";

// The first node of a dumped tree (depth first) that matches.
const JSONValue* findNode(const JSONValue& node,
                          const std::function<bool(const JSONValue&)>& match) {
  // A node is tried before its children, so a matching parent hides matches beneath it. The
  // pointer returned leads into the tree passed in, so that tree has to outlive it; null means
  // nothing matched.
  if (match(node)) return &node;
  if (const auto* children = node.find("children")) {
    // A node without children is a leaf, but `children`, where present, has to be an array: it is
    // dereferenced without a check.
    for (const auto& child : *children->array()) {
      if (const auto* found = findNode(child, match)) return found;
    }
  }
  return nullptr;
}

bool isPNG(const fs::path& file) {
  // These are the eight bytes that open every PNG. None of them is zero, so the literal is
  // compared whole, and an empty or shorter file fails.
  return readFile(file).starts_with("\x89PNG\r\n\x1a\n");
}

// Each test starts with the example snapshot in its own container. `example` keeps the same data
// parsed, so expected values are taken from it instead of being repeated.
class ListViews : public InstalledExtension {
 protected:
  void SetUp() override {
    example = *JSONValue::parse(readFile(PLENDA_EXAMPLE_SNAPSHOT));
    container.writeSnapshot(dumpJSON(example));
  }

  // Draws the widget to `<name>.png` and `<name>.json`; the tree parsed.
  JSONValue render(const std::string& name, const std::vector<std::string>& selection) const {
    // The extension runs once for each suffix with otherwise equal arguments: the suffix of
    // `--out` decides whether it writes a picture or the laid-out tree.
    for (const char* suffix : {".png", ".json"}) {
      auto arguments = selection;
      // The command goes ahead of the options, so `selection` holds options only and the same list
      // can serve `tap` too.
      arguments.insert(arguments.begin(), "render");
      arguments.push_back("--out");
      arguments.push_back((dir / (name + suffix)).string());
      const auto drawn = answer(arguments);
      EXPECT_EQ(at(drawn, {"out"}), JSONValue((dir / (name + suffix)).string()));
    }
    EXPECT_TRUE(isPNG(dir / (name + ".png"))) << name;
    // A tree that does not parse becomes a default value, and the caller's own checks then fail on
    // it.
    return JSONValue::parse(readFile(dir / (name + ".json"))).value_or(JSONValue());
  }

  JSONValue example;
};

TEST_F(ListViews, BothWidgetsDrawTheExampleAndACheckboxCompletesItsToDo) {
  const std::vector<std::string> dayList{"--kind", "DayPlenda", "--family",
                                         "medium", "--locale",  "zh_CN"};
  const auto day = render("day", dayList);
  // The date is that of the fixed now: 1768449600 is 04:00 UTC on 15 January 2026, which is 12:00
  // in Shanghai.
  EXPECT_EQ(textAt(day, {"widgetURL"}),
            "plenda://widget/day-plenda?date=2026-01-15&account=" +
                textAt(example, {"accountKey"}) + "&list=day-plenda");
  const auto overview =
      render("overview", {"--kind", "CalendarOverview", "--family", "large", "--locale", "zh_CN",
                          "--configuration", "{\"view\":\"" + kView + "\"}"});
  EXPECT_TRUE(findNode(at(overview, {"root"}), [](const JSONValue& node) {
    const auto* text = node.find("text");
    return text && *text == JSONValue("2026年1月");
  }));
  const auto* monthDay = findNode(at(overview, {"root"}), [](const JSONValue& node) {
    const auto* intent = node.find("intent");
    return intent && at(*intent, {"type"}) == JSONValue("SelectCalendarDateIntent");
  });
  ASSERT_TRUE(monthDay) << "the month's days are buttons";

  // The first row's checkbox, tapped where the picture shows it.
  const auto* checkbox = findNode(at(day, {"root"}), [](const JSONValue& node) {
    // The search is depth first, so this is the first button in the tree. The checks of the
    // intent's type and of `act-0001` below confirm that it is the row's checkbox.
    return at(node, {"kind"}) == JSONValue("button");
  });
  ASSERT_TRUE(checkbox);
  const auto& frame = at(*checkbox, {"frame"});
  // The tap goes to the middle of the frame: x 16 and width 20 would give 26.
  const double x = numberAt(frame, {"x"}) + numberAt(frame, {"width"}) / 2;
  const double y = numberAt(frame, {"y"}) + numberAt(frame, {"height"}) / 2;
  auto tapArguments = dayList;
  tapArguments.insert(tapArguments.begin(), "tap");
  tapArguments.push_back("--at");
  tapArguments.push_back(std::to_string(x) + "," + std::to_string(y));
  const auto tapped = answer(tapArguments);
  const auto* intent = tapped.find("intent");
  ASSERT_TRUE(intent) << dumpJSON(tapped);
  // The tap has to find the very intent that the tree gives for this button, which ties the hit
  // test to the drawn layout.
  EXPECT_EQ(*intent, at(*checkbox, {"intent"}));
  EXPECT_EQ(at(*intent, {"type"}), JSONValue("SetPlendaCompleteIntent"));
  const JSONValue expected = JSONValue::Object{
      {"accountKey", at(example, {"accountKey"})}, {"actionToken", "act-0001"}, {"complete", true}};
  EXPECT_EQ(at(*intent, {"parameters"}), expected);

  // The host completes it and publishes the snapshot that follows.
  JSONValue after = example;
  // `today` refers into `after`, so the edit below changes the snapshot that the host will
  // publish. The index depends on the order of the example's days, hence the check of the date
  // before anything is edited.
  auto& today = element(member(after, "days"), 3);
  ASSERT_EQ(at(today, {"date"}), JSONValue("2026-01-15"));
  member(element(member(today, "dayPlendaTasks"), 0), "complete") = true;
  // Built only after the edit, so that the published snapshot already has the to-do complete.
  const JSONValue script = JSONValue::Object{
      {"container", container.container().string()},
      {"records", (dir / "records").string()},
      {"answers", JSONValue::Object{{"/action", JSONValue::Object{{"status", "handled"},
                                                                  {"snapshot", after}}}}},
  };
  installStandInHost(dir.path(), dumpJSON(script));
  const auto performed = run({"perform", textAt(*intent, {"type"}), "--parameters",
                              dumpJSON(at(*intent, {"parameters"}))});
  EXPECT_EQ(performed.exitCode, 0) << performed.err;
  EXPECT_EQ(performed.out, "{\"ok\":true}\n");

  // One record stands for one launch of the host. This script asks for no notes of snapshot reads,
  // so the names need no filtering.
  const auto records = folderEntries(dir / "records");
  ASSERT_EQ(records.size(), 1u);
  // The record holds the request as a string of JSON, so it takes a second parse.
  const auto record = JSONValue::parse(readFile(dir / "records" / records[0])).value_or(JSONValue());
  const auto request = JSONValue::parse(textAt(record, {"request"})).value_or(JSONValue());
  EXPECT_EQ(at(request, {"actionToken"}), JSONValue("act-0001"));
  EXPECT_EQ(at(request, {"complete"}), JSONValue(true));

  // Drawn again, the row is ticked and its checkbox would open it again.
  ASSERT_TRUE(waitUntil([&] {
    // The intent's success alone does not show that the snapshot is in place, so the file is
    // polled. One that does not parse yet gives an empty optional, which differs from `after`, and
    // the wait goes on.
    return JSONValue::parse(readFile(container.container() / "snapshot.json")) == after;
  }));
  const auto redrawn = render("day-after", dayList);
  const auto* toggle =
      findNode(at(redrawn, {"root"}), [](const JSONValue& node) { return node.find("toggle"); });
  ASSERT_TRUE(toggle);
  EXPECT_EQ(at(*toggle, {"toggle", "isOn"}), JSONValue(true));
  // The intent carries the state to set, not a flip: the open row sent true, so the ticked one has
  // to offer false.
  EXPECT_EQ(at(*toggle, {"toggle", "intent", "parameters", "complete"}),
            JSONValue(false));
}

TEST_F(ListViews, EveryFamilyLookAndEntryDraws) {
  struct Widget {
    std::string kind;
    std::vector<std::string> families;
  };
  const Widget kinds[] = {{"DayPlenda", {"small", "medium", "large"}},
                          {"CalendarOverview", {"medium", "large"}}};
  // A failed ASSERT leaves only this lambda, so the remaining combinations are still drawn. All
  // drawings share `any.json`, so it is the exit code that tells a failed run from an earlier
  // success.
  const auto draw = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "render");
    arguments.push_back("--out");
    arguments.push_back((dir / "any.json").string());
    const auto result = run(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto tree = JSONValue::parse(readFile(dir / "any.json"));
    ASSERT_TRUE(tree);
    EXPECT_TRUE(
        findNode(at(*tree, {"root"}), [](const JSONValue& node) { return node.find("text"); }));
  };
  for (const auto& widget : kinds) {
    for (const auto& family : widget.families) {
      const std::vector<std::string> selection{"--kind", widget.kind, "--family", family};
      for (const char* request : {"placeholder", "snapshot"}) {
        auto arguments = selection;
        // The request goes in first and `draw` puts `render` ahead of it, giving `render
        // placeholder --kind ...`.
        arguments.insert(arguments.begin(), request);
        draw(arguments);
      }
      auto timeline = selection;
      timeline.insert(timeline.begin(), "timeline");
      // The timeline's own answer sets how many entries to draw: with two, `--entry` takes 0 and
      // 1.
      const auto entries = items(at(answer(timeline), {"entries"})).size();
      EXPECT_GE(entries, 2u);  // now, and at least the coming midnight
      for (std::size_t entry = 0; entry < entries; ++entry) {
        auto arguments = timeline;
        arguments.insert(arguments.end(), {"--entry", std::to_string(entry)});
        draw(arguments);
      }
    }
    // Looks are drawn in medium, a family that both widgets list: two schemes by three modes make
    // six drawings for each widget.
    for (const char* scheme : {"light", "dark"}) {
      for (const char* mode : {"fullColor", "accented", "vibrant"}) {
        draw({"--kind", widget.kind, "--family", "medium", "--color-scheme", scheme,
              "--rendering-mode", mode});
      }
    }
  }
}

TEST_F(ListViews, ADayOfTheMonthSelectsItForTheOverview) {
  const std::vector<std::string> overview{"--kind",          "CalendarOverview",
                                          "--family",        "medium",
                                          "--locale",        "zh_CN",
                                          "--configuration", "{\"view\":\"" + kView + "\"}"};
  const auto before = render("before", overview);
  const auto* day = findNode(at(before, {"root"}), [](const JSONValue& node) {
    const auto* accessibility = node.find("accessibility");
    const auto* label = accessibility ? accessibility->find("label") : nullptr;
    // The day chosen is not the fixed today, 15 January, so the checks at the end cannot pass on
    // today's date.
    return label && *label == JSONValue("查看 2026-01-16 的日程");
  });
  ASSERT_TRUE(day);
  const auto& frame = at(*day, {"frame"});
  auto tap = overview;
  tap.insert(tap.begin(), "tap");
  tap.push_back("--at");
  // The tap lands just inside the top left corner: a frame at 40, 60 is tapped at 41, 61.
  tap.push_back(std::to_string(numberAt(frame, {"x"}) + 1) + "," +
                std::to_string(numberAt(frame, {"y"}) + 1));
  const auto tapped = answer(tap);
  const auto* intent = tapped.find("intent");
  ASSERT_TRUE(intent) << dumpJSON(tapped);
  EXPECT_EQ(*intent, at(*day, {"intent"}));
  const auto performed = run({"perform", textAt(*intent, {"type"}), "--parameters",
                              dumpJSON(at(*intent, {"parameters"}))});
  EXPECT_EQ(performed.exitCode, 0) << performed.err;
  EXPECT_EQ(performed.out, "{\"ok\":true}\n");

  // Drawn again, the agenda shows that day and the widget opens it.
  const auto after = render("after", overview);
  EXPECT_TRUE(findNode(at(after, {"root"}), [](const JSONValue& node) {
    const auto* text = node.find("text");
    return text && *text == JSONValue("01/16 0 项");
  }));
  // Only the start of the link is compared; the closing `&` makes sure that the date ends there
  // and another parameter follows.
  EXPECT_TRUE(
      textAt(after, {"widgetURL"}).starts_with("plenda://widget/calendar?date=2026-01-16&"));
}

}  // namespace
