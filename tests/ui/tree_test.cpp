// The laid-out tree as tests and the widget host see it: attributes of
// modifiers, the JSON dump and hit testing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/geometry_reader.h"
#include "platform/ui/hit_testing.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_json.h"
#include "platform/ui/shape.h"
#include "platform/ui/spacer.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "tests/support/layout_queries.h"

namespace {

namespace ui = platform::ui;
using platform::foundation::JSONValue;
using plenda::testing::layOut;
using plenda::testing::nodesOfKind;
using plenda::testing::textNode;
using ui::Color;
using ui::HitTarget;
using ui::NodeKind;
using ui::View;

// The parameters become a JSON object, so two intents built here with the same type and parameters
// compare equal; the hit tests rely on that to recognise whose action a tap reached.
ui::IntentValue intent(const std::string& type, JSONValue::Object parameters) {
  return ui::IntentValue{type, JSONValue(std::move(parameters))};
}

// The fixed frame gives the colour known edges, so the tests can work out by hand which points lie
// inside it. It also adds a frame node to the tree, which the merging test looks up.
View block(double width, double height, Color color = Color::black()) {
  return View(color).frame(ui::FixedFrame{.width = width, .height = height});
}

// The font, digits and colour are set on the stack and read back on the texts inside it, which
// shows that they travel down through the environment.
TEST(Tree, TextCarriesItsFontColourAndLinesFromTheEnvironment) {
  const auto layout = layOut(
      ui::VStack(
          ui::HorizontalAlignment::leading, 0,
          {ui::Text("plain"), ui::Text("struck").strikethrough(),
           ui::Text("bold").fontWeight(ui::FontWeight::bold).fontDesign(ui::FontDesign::rounded)})
          .font(ui::Font::system(11))
          .monospacedDigit()
          .foregroundStyle(Color::secondary()),
      {100, 100});
  const auto& plain = textNode(layout.root, "plain");
  EXPECT_EQ(plain.text->font.size, 11);
  EXPECT_TRUE(plain.text->font.monospacedDigit);
  EXPECT_EQ(plain.color, Color::secondary());
  // One line at size 11 is 13 high, as in the table that LineHeightsComeFromTheFixedTable checks.
  EXPECT_EQ(plain.frame.height, 13);
  EXPECT_TRUE(textNode(layout.root, "struck").text->strikethrough);
  // Weight and design are set on the text itself, inside the stack's font, and must survive it.
  const auto& bold = textNode(layout.root, "bold");
  EXPECT_EQ(bold.text->font.weight, ui::FontWeight::bold);
  EXPECT_EQ(bold.text->font.design, ui::FontDesign::rounded);
  // Without a font or colour of its own, text is body-sized and primary.
  const auto defaults = layOut(ui::Text("x"), {100, 100});
  EXPECT_EQ(textNode(defaults.root, "x").text->font, ui::Font::body());
  EXPECT_EQ(textNode(defaults.root, "x").color, Color::primary());
}

// Each case is laid out in a frame 50 wide. The sample letter is 5 points wide at size 10, so a
// line holds ten of them.
TEST(Tree, TextLinesLimitsAndShrinking) {
  const std::string thirty(30, 'a');  // 150 points at 10
  const ui::Font ten = ui::Font::system(10);
  struct Case {
    const char* name;
    View view;
    int lines;
    bool truncated;
    // 0 means that the loop does not compare the size; the shrinking case is bounded after the
    // loop instead.
    double fontSize;
  };
  // Thirty letters take 150 points, hence three lines of 50. Twelve take 60 and fit on one line
  // once shrunk. At the minimum scale of 0.8 thirty letters still take 30 * 4 = 120 points, so
  // that text stays at size 8 and is cut. The order of the rows matters: the shrinking case is
  // picked out below as cases[2].
  const Case cases[] = {
      {"wraps at the offered width", ui::Text(thirty).font(ten), 3, false, 10},
      {"line limit cuts the end", ui::Text(thirty).font(ten).lineLimit(2), 2, true, 10},
      {"shrinks before it is cut",
       ui::Text(std::string(12, 'a')).font(ten).lineLimit(1).minimumScaleFactor(0.5), 1, false, 0},
      {"cut once the minimum scale is reached",
       ui::Text(thirty).font(ten).lineLimit(1).minimumScaleFactor(0.8), 1, true, 8},
  };
  for (const auto& c : cases) {
    const auto layout = layOut(c.view.frame(ui::FixedFrame{.width = 50}), {100, 100});
    const auto texts = nodesOfKind(layout.root, NodeKind::text);
    // This has to stop the test on a mismatch, because the checks after it index the first text.
    ASSERT_EQ(texts.size(), 1u) << c.name;
    EXPECT_EQ(texts[0]->text->lines, c.lines) << c.name;
    EXPECT_EQ(texts[0]->text->truncated, c.truncated) << c.name;
    EXPECT_LE(texts[0]->frame.width, 50) << c.name;
    if (c.fontSize > 0) {
      EXPECT_NEAR(texts[0]->text->font.size, c.fontSize, 1e-9) << c.name;
    }
  }
  // 12 characters of 5 points fit 50 at a scale of 50 / 60.
  const auto shrunk = layOut(cases[2].view.frame(ui::FixedFrame{.width = 50}), {100, 100});
  const double size = nodesOfKind(shrunk.root, NodeKind::text).at(0)->text->font.size;
  // The exact fit is 10 * 50 / 60, about 8.33. The size may not exceed it beyond rounding, and may
  // fall short of it by less than 0.1, so a text shrunk much further than needed fails too.
  EXPECT_LE(size, 10 * 50.0 / 60 + 1e-9);
  EXPECT_GT(size, 10 * 50.0 / 60 - 0.1);
}

// A timer's reading depends on the environment's display date and not on the clock, so the
// expected strings are fixed.
TEST(Tree, TimerTextsReadTheDisplayDate) {
  ui::EnvironmentValues environment;
  // At instant 1000, the countdown to 2500 has 1500 seconds left, 25:00, and the one to 7200 has
  // 6200 left, 1:43:20. The timer counting up from 990 has run for 10 seconds. The countdown that
  // ended at 10 stays at 0:00 instead of going negative, and a start that is not a number also
  // reads 0:00.
  environment.displayDate = 1000;
  const auto layout = layOut(
      ui::VStack({ui::Text::timer(900, 2500, true, false), ui::Text::timer(0, 7200, true, true),
                  ui::Text::timer(990, 1100, false, false), ui::Text::timer(0, 10, true, false),
                  ui::Text::timer(NAN, 10, true, false)}),
      {200, 200}, environment);
  std::vector<std::string> shown;
  for (const auto* node : nodesOfKind(layout.root, NodeKind::text))
    shown.push_back(node->text->text);
  // Comparing whole vectors checks the number of texts and their order as well as each reading.
  EXPECT_EQ(shown, (std::vector<std::string>{"25:00", "1:43:20", "0:10", "0:00", "0:00"}));
}

// The text nodes of a dumped tree, in drawing order.
std::vector<JSONValue> dumpedTexts(const ui::WidgetLayout& layout) {
  std::vector<JSONValue> texts;
  // The lambda calls itself for the children, so it needs a named std::function type; an auto
  // variable could not be used inside its own initialiser.
  const std::function<void(const JSONValue&)> collect = [&](const JSONValue& node) {
    // A node is added before its children are visited, which gives the order callers index by.
    // Each node of the dump must have a string under "kind".
    if (*node.find("kind")->string() == "text") texts.push_back(node);
    // A node without children may lack the key altogether, and the walk ends there.
    if (const auto* children = node.find("children")) {
      for (const auto& child : *children->array()) collect(child);
    }
  };
  // The dump is a temporary that lives until this call returns. The vector keeps copies of the
  // nodes, so the result does not point into it.
  collect(*layoutJSON(layout).find("root"));
  return texts;
}

// The value comes back as JSON text, so a string keeps its quotes. A missing key gives a bare -,
// which no JSON value is written as, so the two cannot be confused.
std::string dumpedKey(const JSONValue& node, const std::string& key) {
  const auto* value = node.find(key);
  return value ? *value->dump() : "-";
}

// A timer is dumped with its reading and also with its direction and end, while other texts have
// no "timer" key.
TEST(Tree, TheDumpMarksLiveTimersAndTextAlignment) {
  ui::EnvironmentValues environment;
  environment.displayDate = 1000;
  const auto view = ui::VStack(
      {ui::Text::timer(900, 2500, true, false).multilineTextAlignment(ui::TextAlignment::center),
       ui::Text::timer(990, 1100, false, false), ui::Text("two\nlines"),
       ui::Text("right").multilineTextAlignment(ui::TextAlignment::trailing),
       ui::Text::timer(0, 600).privacySensitive()});
  struct Expected {
    // These hold JSON text as dumpedKey returns it, with - for a key that must be absent.
    std::string text, timer, alignment;
  };
  // Ends are written in milliseconds, so 2500 becomes 2500000. An alignment appears just for the
  // two texts that set one. In the raw string the backslash and n stay two characters, which is
  // how JSON writes the line break.
  const std::vector<Expected> expected{
      {R"("25:00")", R"({"countsDown":true,"end":2500000})", R"("center")"},
      {R"("0:10")", R"({"countsDown":false,"end":1100000})", "-"},
      {R"("two\nlines")", "-", "-"},
      {R"("right")", "-", R"("trailing")"},
      {R"("0:00")", R"({"countsDown":true,"end":600000})", "-"},
  };
  const auto texts = dumpedTexts(layOut(view, {200, 200}, environment));
  // The loop indexes both lists by the texts' count, so their sizes must agree before it starts.
  ASSERT_EQ(texts.size(), expected.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(dumpedKey(texts[i], "text"), expected[i].text);
    EXPECT_EQ(dumpedKey(texts[i], "timer"), expected[i].timer) << expected[i].text;
    EXPECT_EQ(dumpedKey(texts[i], "alignment"), expected[i].alignment) << expected[i].text;
  }
  // A redacted timer tells neither its reading nor its end.
  environment.redactsPrivacySensitive = true;
  // The private timer is the last view in the stack, so it is the last text collected.
  const auto redacted = dumpedTexts(layOut(view, {200, 200}, environment)).back();
  EXPECT_EQ(dumpedKey(redacted, "text"), "-");
  EXPECT_EQ(dumpedKey(redacted, "timer"), "-");
}

// Whatever instant a view hands a timer, the dump is JSON: an end too large
// to round is written as it is, one that is not finite (also once in
// milliseconds) as 0.
TEST(Tree, TheDumpIsJSONWhateverNumbersTheTreeHolds) {
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    double end;
    // Written as the same multiplication by 1000, so that the comparison below can be exact.
    double written;  // the timer's end in the dump
  };
  // The largest finite case, 1.7e305, becomes 1.7e308, just under the largest double of about
  // 1.8e308. With 1e306 the product would be 1e309, which overflows to infinity and is written as
  // 0, like the ends that are not finite to begin with.
  const Case cases[] = {
      {2500, 2500000},
      {9.2e15, 9.2e15 * 1000},
      {1e305, 1e305 * 1000},
      {-1e305, -1e305 * 1000},
      {1.7e305, 1.7e305 * 1000},
      {1e306, 0},  // beyond a double in milliseconds
      {infinity, 0},
      {-infinity, 0},
      {NAN, 0},
  };
  ui::EnvironmentValues environment;
  environment.displayDate = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    const auto layout = layOut(ui::Text::timer(0, c.end, true, false), {200, 200}, environment);
    const auto text = ui::layoutJSON(layout).dump();
    // A dump must exist as text for each end, including those that JSON has no number for.
    ASSERT_TRUE(text);
    const auto texts = dumpedTexts(layout);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].find("timer")->find("end")->number(), c.written);
  }
}

TEST(Tree, LineHeightsComeFromTheFixedTable) {
  // Heights go up in steps and not in proportion to the size: 7 gives 8, but 7.956 already gives
  // 10. They are whole numbers, so exact comparison is sound.
  for (const auto& [size, height] : std::vector<std::pair<double, double>>{{7, 8},
                                                                           {7.956, 10},
                                                                           {9.5, 11},
                                                                           {10, 12},
                                                                           {11, 13},
                                                                           {12, 14},
                                                                           {13, 16},
                                                                           {17, 20},
                                                                           {44, 53}}) {
    EXPECT_EQ(ui::Font::system(size).lineHeight(), height) << size;
  }
  // Sizes out of range are brought into it when the font is made: a negative one becomes 0 and a
  // huge one the maximum. A size that is not a number ends up with no line height.
  EXPECT_EQ(ui::Font::system(NAN).lineHeight(), 0);
  EXPECT_EQ(ui::Font::system(-3).size, 0);
  EXPECT_EQ(ui::Font::system(1e9).size, ui::kMaxFontSize);
}

// Modifiers that do not affect one another share a node, which keeps the tree small. Where the
// order changes the drawing, a second node has to keep it.
TEST(Tree, ModifiersMergeOntoOneNodeUnlessTheirOrderMatters) {
  const auto merged = layOut(
      block(10, 10).opacity(0.5).opacity(0.5).accessibilityLabel("a").allowsHitTesting(false),
      {100, 100});
  const auto frames = nodesOfKind(merged.root, NodeKind::frame);
  // The opacity, label and hit testing settings must all sit on the node that the fixed frame
  // made.
  ASSERT_EQ(frames.size(), 1u);
  // Opacities multiply: 0.5 * 0.5 is 0.25, which a double holds exactly.
  EXPECT_EQ(frames[0]->opacity, 0.25);
  EXPECT_EQ(frames[0]->accessibility.label, "a");
  EXPECT_FALSE(frames[0]->allowsHitTesting);

  // A group made after a blend mode isolates it: two nodes, inner blend.
  const auto isolated =
      layOut(ui::Text("x").blendMode(ui::BlendMode::destinationOut).compositingGroup(), {100, 100});
  const auto groups = nodesOfKind(isolated.root, NodeKind::group);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_TRUE(groups[0]->compositingGroup);
  // The blend stays on the child, inside the group, so it acts on what the group holds and not on
  // what lies behind the group.
  EXPECT_EQ(groups[0]->children.at(0).blendMode, ui::BlendMode::destinationOut);
  // The other order is one node: the group is blended as a whole.
  const auto blended =
      layOut(ui::Text("x").compositingGroup().blendMode(ui::BlendMode::destinationOut), {100, 100});
  // Both settings are found on the text's own node, so no separate group node was needed.
  const auto& node = textNode(blended.root, "x");
  EXPECT_TRUE(node.compositingGroup);
  EXPECT_EQ(node.blendMode, ui::BlendMode::destinationOut);
}

TEST(Tree, JSONDumpCarriesWhatTestsAndTheHostRead) {
  ui::EnvironmentValues environment;
  environment.colorScheme = ui::ColorScheme::dark;
  // The link, button, faded text and selected block each contribute fragments that are searched
  // for below.
  const auto layout = layOut(
      ui::VStack(
          ui::HorizontalAlignment::leading, 0,
          {ui::Link("plenda://widget/day-plenda",
                    ui::Text("open").foregroundStyle(Color::sRGB(1, 0, 0))),
           ui::Button(intent("SetPlendaCompleteIntent", {{"complete", true}, {"actionToken", "t"}}),
                      ui::Image("plus").accessibilityLabel("添加事件")),
           ui::Text("gone").opacity(0).accessibilityHidden(),
           block(5, 5, Color::primary().opacity(0.22))
               .accessibilitySelected()
               .accessibilityElement(ui::AccessibilityChildBehavior::contain)})
          .widgetURL("plenda://widget/calendar"),
      {170, 170}, environment);
  const auto text = layoutJSON(layout).dump();
  ASSERT_TRUE(text);
  // The top-level keys are read from the parsed text, which also shows that what was dumped parses
  // back.
  const auto json = *JSONValue::parse(*text);
  EXPECT_EQ(*json.find("colorScheme")->string(), "dark");
  EXPECT_EQ(*json.find("family")->string(), "small");
  EXPECT_EQ(*json.find("widgetURL")->string(), "plenda://widget/calendar");

  // The search runs over the raw text, so fragments depend on spacing, on number format and on the
  // order of keys, which is alphabetical and not that of the source: actionToken comes before
  // complete. A fragment may match anywhere, so one tells which node it belongs to just as far as
  // its keys do.
  const auto expectIn = [&](const std::string& fragment) {
    EXPECT_NE(text->find(fragment), std::string::npos) << fragment << "\nin " << *text;
  };
  expectIn(R"("kind":"link")");
  expectIn(R"("link":"plenda://widget/day-plenda")");
  expectIn(R"("color":"#ff0000")");
  expectIn(R"("font":{"design":"default","size":13,"textStyle":"body","weight":"regular"})");
  expectIn(
      R"("intent":{"parameters":{"actionToken":"t","complete":true},"type":"SetPlendaCompleteIntent"})");
  // The closing brace right after the label shows that no other accessibility key is written when
  // it was not set.
  expectIn(R"("accessibility":{"label":"添加事件"})");
  expectIn(R"("symbol":"plus")");
  // Running on into the colour and font ties the hidden mark to a text in the primary colour, here
  // the one reading "gone".
  expectIn(R"("accessibility":{"hidden":true},"color":"primary","font")");
  expectIn(R"("hidden":true)");
  // A text at opacity 0 is not dropped from the tree; it is dumped with its opacity.
  expectIn(R"("opacity":0)");
  expectIn(R"("accessibility":{"children":"contain","selected":true})");
  // A named colour stays a name in the dump, with its opacity after the @, whereas an sRGB colour
  // is written as hex.
  expectIn(R"("color":"primary@0.22")");
}

TEST(Tree, PrivacySensitiveContentIsRedactedOnlyWhenTheHostAsks) {
  const auto view = ui::VStack({ui::Text("secret"), ui::Image("lock.fill")}).privacySensitive();
  const auto shown = layOut(view, {100, 100});
  // The mark by itself hides nothing; it takes the environment's flag as well.
  EXPECT_FALSE(textNode(shown.root, "secret").redacted);
  EXPECT_TRUE(nodesOfKind(shown.root, NodeKind::vstack).at(0)->privacySensitive);

  ui::EnvironmentValues locked;
  locked.redactsPrivacySensitive = true;
  const auto hidden = layOut(view, {100, 100}, locked);
  // The mark is set on the stack and reaches the views inside. The laid-out text can still be
  // found by its words; it is the dump that leaves them out.
  EXPECT_TRUE(textNode(hidden.root, "secret").redacted);
  EXPECT_TRUE(nodesOfKind(hidden.root, NodeKind::image).at(0)->redacted);
  const auto dump = *layoutJSON(hidden).dump();
  EXPECT_EQ(dump.find("secret"), std::string::npos);
  EXPECT_EQ(dump.find("lock.fill"), std::string::npos);
  // Content outside the marking stays.
  EXPECT_FALSE(textNode(layOut(ui::Text("open"), {100, 100}, locked).root, "open").redacted);
}

// What redaction leaves of a private part: places, outlines and surfaces,
// but no words (texts, symbol names, canvas texts, accessibility labels) and
// no colours of its own; the widget's background is not part of it.
TEST(Tree, RedactionKeepsPlacesButNoWordsOrOwnColours) {
  // Each child stands for one kind of content: an own colour, words, a surface, invisible words, a
  // labelled hit area and a drawing. The row's own label repeats "task title", so looking for
  // those words in the dump covers the label as well as the text.
  const auto row =
      ui::HStack(
          {ui::Circle().fill(Color::sRGB(1, 0, 0)).frame(ui::FixedFrame{.width = 10, .height = 10}),
           ui::Text("task title"), View(Color::sRGB(0, 1, 0)),
           ui::Text("unseen").foregroundStyle(Color::clear()),
           ui::Rectangle().fill(Color::clear()).accessibilityLabel("area"),
           ui::Canvas([](ui::GraphicsContext& context, ui::Size size) {
             context.draw("pill title", ui::Font::system(10), Color::black(),
                          {0, 0, size.width, size.height});
           })})
          .accessibilityElement(ui::AccessibilityChildBehavior::combine)
          .accessibilityLabel("完成：task title")
          .foregroundStyle(Color::sRGB(0, 0, 1));
  // Marked around the background, as a widget's root view marks everything.
  const auto view = row.containerBackground(ui::Text("backdrop")).privacySensitive();
  // Both layouts come from the same view and size and differ just in the environment, so a
  // difference between them is due to redaction.
  const auto shown = layOut(view, {300, 100});
  ui::EnvironmentValues locked;
  locked.redactsPrivacySensitive = true;
  const auto hidden = layOut(view, {300, 100}, locked);

  // The same places either way.
  const auto frames = [](const ui::WidgetLayout& layout) {
    std::vector<ui::Rect> result;
    for (const auto* node : plenda::testing::findAll(layout.root, [](const auto&) { return true; }))
      result.push_back(node->frame);
    return result;
  };
  // The real contents still decide the sizes, so nothing moves when the content is hidden.
  // Comparing the lists also shows that no node was added or dropped.
  EXPECT_EQ(frames(shown), frames(hidden));

  // Shapes are found in the order of the row, so 0 is the circle and 1 the clear rectangle.
  const auto* circle = nodesOfKind(hidden.root, NodeKind::shape).at(0);
  EXPECT_TRUE(circle->redacted);
  EXPECT_EQ(circle->color->description(), "#0000ff");  // the foreground of its place, not red
  EXPECT_EQ(nodesOfKind(shown.root, NodeKind::shape).at(0)->color->description(), "#ff0000");
  // A clear hit area stays clear, and a clear text hides its words all the
  // same; a colour fill is a surface and stays.
  EXPECT_EQ(nodesOfKind(hidden.root, NodeKind::shape).at(1)->color->description(), "clear");
  // Taking the row's blue here, as the circle does, would make something visible where nothing was
  // drawn before.
  EXPECT_EQ(textNode(hidden.root, "unseen").color->description(), "clear");
  const auto* fill = nodesOfKind(hidden.root, NodeKind::color).at(0);
  EXPECT_FALSE(fill->redacted);
  EXPECT_EQ(fill->color->description(), "#00ff00");
  // A canvas is redacted as one node, whatever it draws.
  EXPECT_TRUE(nodesOfKind(hidden.root, NodeKind::canvas).at(0)->redacted);
  // Everything outside the content is left alone, the widget's background too.
  EXPECT_FALSE(textNode(hidden.root, "backdrop").redacted);

  const auto dump = *layoutJSON(hidden).dump();
  for (const char* word : {"task title", "pill title", "area", "unseen"})
    EXPECT_EQ(dump.find(word), std::string::npos) << word << " in " << dump;
  // These two show that the dump still has its content: the absences above would also hold for an
  // empty one.
  EXPECT_NE(dump.find(R"("redacted":true)"), std::string::npos);
  EXPECT_NE(dump.find(R"("text":"backdrop")"), std::string::npos);
  // Shown, every word is there.
  const auto open = *layoutJSON(shown).dump();
  // Finding the same words here proves that the search above could have found them.
  for (const char* word : {"task title", "pill title", "area", "unseen"})
    EXPECT_NE(open.find(word), std::string::npos) << word;
  // The key is left out, not written as false, when nothing is redacted.
  EXPECT_EQ(open.find(R"("redacted")"), std::string::npos);
}

// A tap goes to the frontmost view that accepts it, and that view's place in the tree then decides
// the action: its own link or button, or else the widget's URL.
TEST(HitTesting, FrontmostDrawnElementTakesTheTapAndItsLinkOrButtonAnswers) {
  const auto select = intent("SetCalendarGridPositionIntent", {{"operation", "select"}});
  // A cell: a button over its whole rectangle behind; in front a link, a
  // plain text, and a badge that lets taps through.
  const auto cell =
      ui::ZStack(
          ui::Alignment::topLeading(),
          {ui::Button(select, View(Color::clear()).contentShape()),
           ui::VStack(ui::HorizontalAlignment::leading, 0,
                      {ui::Link("plenda://task", ui::Text("task")), ui::Text("plain"),
                       ui::Text("badge").allowsHitTesting(false), ui::Text("faded").opacity(0)})})
          .frame(
              ui::FixedFrame{.width = 100, .height = 100, .alignment = ui::Alignment::topLeading()})
          .widgetURL("plenda://widget");
  const auto layout = layOut(cell, {100, 100});
  const auto& task = textNode(layout.root, "task");
  const auto& plain = textNode(layout.root, "plain");
  const auto& badge = textNode(layout.root, "badge");
  const auto& faded = textNode(layout.root, "faded");
  // The centre of a node is well inside its frame, so the tests do not depend on how edges are
  // treated.
  const auto at = [&](const ui::LayoutNode& node) {
    return ui::Point{node.frame.midX(), node.frame.midY()};
  };

  EXPECT_EQ(ui::hitTest(layout, at(task)),
            (HitTarget{HitTarget::Kind::link, "plenda://task", std::nullopt}));
  // Plain content takes the tap without an action of its own: the widget's URL.
  EXPECT_EQ(ui::hitTest(layout, at(plain)),
            (HitTarget{HitTarget::Kind::widgetURL, "plenda://widget", std::nullopt}));
  // The badge refuses taps and the faded text is not drawn, so both let the tap fall through to
  // the button behind, unlike the plain text, which stops it.
  EXPECT_EQ(ui::hitTest(layout, at(badge))->intent, select);
  EXPECT_EQ(ui::hitTest(layout, at(faded))->intent, select);
  // The four body texts are 16 high each and end at 64, so at 90 there is just the button. Its
  // colour is clear, but its content shape makes the whole rectangle take taps.
  EXPECT_EQ(ui::hitTest(layout, {90, 90})->intent, select);
  // The right edge is already outside: a width of 100 covers x from 0 up to but not including 100.
  // Not even the widget's URL answers there.
  EXPECT_FALSE(ui::hitTest(layout, {100, 50}));  // outside the widget
}

TEST(HitTesting, ClearColoursTakeNoTapsAndClippingHidesWhatLiesOutside) {
  const auto open = intent("Open", {});
  // From back to front: a button of 100 by 100, a clear colour of the same size, and a link of 80
  // by 80 clipped to its top left 40 by 40. Without a content shape, the clear colour must not
  // block the button.
  const auto view =
      ui::ZStack(ui::Alignment::topLeading(),
                 {ui::Button(open, block(100, 100)),
                  View(Color::clear()).frame(ui::FixedFrame{.width = 100, .height = 100}),
                  ui::Link("plenda://inner", block(80, 80))
                      .frame(ui::FixedFrame{
                          .width = 40, .height = 40, .alignment = ui::Alignment::topLeading()})
                      .clipped(false)});
  const auto layout =
      layOut(view.frame(ui::FixedFrame{
                 .width = 100, .height = 100, .alignment = ui::Alignment::topLeading()}),
             {100, 100});
  EXPECT_EQ(ui::hitTest(layout, {20, 20})->url, "plenda://inner");
  // The point is inside the link's 80 by 80 block but outside the 40 by 40 that clipping leaves.
  EXPECT_EQ(ui::hitTest(layout, {60, 60})->intent, open);  // clipped part of the link
  EXPECT_EQ(ui::hitTest(layout, {95, 5})->intent, open);   // through the clear colour
}

TEST(Controls, ToggleStyleDrawsFromTheConfigurationAndItsButtonRunsTheIntent) {
  const auto complete = intent("SetPlendaCompleteIntent", {{"complete", false}});
  // The style is a function from the toggle's configuration to a view. It has to hand the
  // configuration's intent to its button, since that button is what a tap runs.
  const ui::ToggleStyle checkbox = [](const ui::ToggleConfiguration& configuration) -> View {
    return ui::HStack(ui::VerticalAlignment::center, 5,
                      {ui::Button(configuration.intent,
                                  ui::Image(configuration.isOn ? "checkmark.circle" : "plus"))
                           .accessibilityLabel(configuration.isOn ? "on" : "off"),
                       configuration.label, ui::Spacer(0)});
  };
  const auto layout =
      layOut(ui::Toggle(true, complete, ui::Text("title")).toggleStyle(checkbox), {100, 20});
  // The toggle keeps a node of its own around what the style drew, with its state and intent on
  // it.
  const auto toggles = nodesOfKind(layout.root, NodeKind::toggle);
  ASSERT_EQ(toggles.size(), 1u);
  EXPECT_TRUE(toggles[0]->toggle->isOn);
  EXPECT_EQ(toggles[0]->toggle->intent, complete);
  const auto buttons = nodesOfKind(layout.root, NodeKind::button);
  // The style's button is the only one; the toggle adds none.
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]->accessibility.label, "on");
  EXPECT_EQ(nodesOfKind(layout.root, NodeKind::image).at(0)->symbol->name, "checkmark.circle");
  const ui::Point box{buttons[0]->frame.midX(), buttons[0]->frame.midY()};
  EXPECT_EQ(ui::hitTest(layout, box)->intent, complete);
  // The title is no button: a tap there runs nothing.
  const auto& title = textNode(layout.root, "title");
  // The toggle's node carries the intent but does not answer taps itself. No widget URL is set
  // here, so the result is empty, where a plain text in a widget with a URL would give that URL.
  EXPECT_FALSE(ui::hitTest(layout, {title.frame.midX(), title.frame.midY()}));
}

TEST(Canvas, RecordsCommandsWithEachCopysOwnTransform) {
  // The closure writes here through a reference, so this must outlive the layout, which is when
  // the canvas is drawn.
  ui::Size seen;
  const auto canvas = ui::Canvas([&seen](ui::GraphicsContext& context, ui::Size size) {
    seen = size;
    // Four letters of 5 points at size 10 measure 20 by 12.
    const ui::Size measured = context.measure("abcd", ui::Font::system(10), {1000.0, 12.0});
    // A context is copied by value: moving and scaling the copy leaves the original's transform as
    // it was, yet both record into the same list of commands.
    ui::GraphicsContext shifted = context;
    // The shift is applied before the scale and so is not halved: the origin lands at 20 + 2 = 22.
    // Scaling first would put it at 11.
    shifted.translateBy(measured.width + 2, 0);
    shifted.scaleBy(0.5, 0.5);
    shifted.draw("label", ui::Font::system(7.5), Color::secondary(), {0, 0, 40, 24});
    context.fill(ui::Path::rectangle({0, 0, measured.width, measured.height}), Color::primary());
    context.drawLayer([](ui::GraphicsContext& layer) {
      layer.fill(ui::Path::rectangle({0, 0, 5, 5}), Color::primary());
      // The blend mode is taken when a command is recorded, so it affects the text after it and
      // not the fill before it.
      layer.blendMode = ui::BlendMode::destinationOut;
      layer.draw("cut", ui::Font::system(8), Color::primary(), {0, 0, 5, 5});
    });
  });
  const auto layout = layOut(canvas.frame(ui::FixedFrame{.width = 60, .height = 12}), {100, 100});
  // The canvas is given the size of its frame and not the 100 by 100 offered to the tree.
  EXPECT_EQ(seen, (ui::Size{60, 12}));
  const auto& commands = nodesOfKind(layout.root, NodeKind::canvas).at(0)->canvas;
  // The layer counts as one command and holds its own two inside.
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].kind, ui::DrawingCommand::Kind::drawText);
  EXPECT_EQ(commands[0].transform.apply({0, 0}), (ui::Point{22, 0}));
  // The far corner is 22 + 40 * 0.5 = 42 across and 24 * 0.5 = 12 down.
  EXPECT_EQ(commands[0].transform.apply({40, 24}), (ui::Point{42, 12}));
  // This fill was made through the original context after the copy had moved, and still has no
  // transform.
  EXPECT_EQ(commands[1].transform, ui::AffineTransform::identity());
  EXPECT_EQ(commands[1].path.boundingRect(), (ui::Rect{0, 0, 20, 12}));
  ASSERT_EQ(commands[2].kind, ui::DrawingCommand::Kind::layer);
  ASSERT_EQ(commands[2].commands.size(), 2u);
  EXPECT_EQ(commands[2].commands[0].blendMode, ui::BlendMode::normal);
  EXPECT_EQ(commands[2].commands[1].blendMode, ui::BlendMode::destinationOut);
}

}  // namespace
