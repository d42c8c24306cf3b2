// What a layout pass remembers: a node's answer serves every proposal it
// holds for, so text measurements grow with the tree, not with its nesting,
// and the pass lays out exactly as one that remembers nothing.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/geometry_reader.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_cache.h"
#include "platform/ui/spacer.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_layout.h"
#include "tests/support/fixed_text_measurer.h"
#include "tests/support/nested_stacks.h"

namespace {

namespace ui = platform::ui;
using plenda::testing::FixedTextMeasurer;
using plenda::testing::nestedStacks;
using ui::View;

const ui::Size kLarge{364, 382};

// The measurer is new for each call, so the count covers exactly one layout pass.
int textMeasurements(const View& view) {
  const FixedTextMeasurer measurer;
  ui::layoutWidget(view, kLarge, {}, measurer);
  return measurer.calls;
}

TEST(LayoutCache, TextMeasurementsGrowWithTheTreeNotWithItsNesting) {
  // Stacks nested `depth` deep, vertical and horizontal in turn, each level
  // with a block of 20 texts, some framed (nestedStacks). Without
  // remembering, a stack asked each child three times per question and
  // placing asked again: 1360, 5970, 63970 and 5331138 measurements.
  struct Case {
    int depth;
    int texts;
    int measurements;
  };
  // The texts number 20 * depth + 1, and the measurements stay near 4 to 6 for each: 80 / 21 is
  // about 3.8 and 990 / 161 about 6.1. The counts are exact, so a change that measures less often
  // fails here too and needs new numbers.
  const Case cases[] = {{1, 21, 80}, {2, 41, 158}, {4, 81, 347}, {8, 161, 990}};
  for (const auto& c : cases) {
    // Checks the tree itself first, since the measurement counts mean nothing for a tree with
    // another number of texts.
    ASSERT_EQ(plenda::testing::nestedStacksTextCount(c.depth), c.texts);
    EXPECT_EQ(textMeasurements(nestedStacks(c.depth)), c.measurements) << "depth " << c.depth;
  }
}

// The parts of two laid-out trees that layout decides.
void expectSameLayout(const ui::LayoutNode& remembered, const ui::LayoutNode& fresh,
                      const std::string& path) {
  // A failed ASSERT returns from this call only, not from the test. It keeps the comparison from
  // going deeper into nodes that do not correspond, while the callers one level up carry on with
  // the next child.
  ASSERT_EQ(remembered.kind, fresh.kind) << path;
  EXPECT_EQ(remembered.frame, fresh.frame) << path;
  // Both must have a text or both lack one, because the block below reads the two after testing
  // only the first.
  ASSERT_EQ(remembered.text.has_value(), fresh.text.has_value()) << path;
  if (remembered.text) {
    EXPECT_EQ(remembered.text->text, fresh.text->text) << path;
    EXPECT_EQ(remembered.text->font, fresh.text->font) << path;
    EXPECT_EQ(remembered.text->lines, fresh.text->lines) << path;
    EXPECT_EQ(remembered.text->truncated, fresh.text->truncated) << path;
  }
  ASSERT_EQ(remembered.children.size(), fresh.children.size()) << path;
  for (std::size_t i = 0; i < fresh.children.size(); ++i) {
    // The path grows by the child's kind and index, so a failure message names the node at which
    // the two trees part.
    expectSameLayout(
        remembered.children[i], fresh.children[i],
        path + "/" + std::string(ui::nodeKindName(fresh.children[i].kind)) + std::to_string(i));
  }
}

// A view's layout in `size`, as the host lays out a widget's content,
// remembering answers or not.
ui::LayoutNode layOut(const View& view, ui::Size size, bool remember) {
  const FixedTextMeasurer measurer;
  const ui::EnvironmentValues environment;
  ui::LayoutContext context;
  context.measurer = &measurer;
  context.environment = &environment;
  ui::LayoutCache cache;
  // Only the context that enter returns remembers answers; left as it was, the context has no
  // cache. The cache, measurer and environment are locals that must live until placing is done.
  if (remember) context = cache.enter(context, environment);
  // Sizing and placing share one context, so with a cache the placing can use answers from the
  // sizing. The fitted size is then centred in the box offered.
  const ui::Size fitted = view.node()->sizeThatFits(ui::ProposedSize::of(size), context);
  return ui::placeChild(
      *view.node(),
      ui::alignedRect(fitted, {0, 0, size.width, size.height}, ui::Alignment::center()), context);
}

// Random trees of the layout's views and modifiers, from a fixed seed.
class TreeMaker {
 public:
  // The seed repeats the same trees from run to run of one build, so the tree number in a failure
  // finds the tree again. The standard leaves the distributions' algorithms open, so another
  // standard library may make other trees.
  explicit TreeMaker(unsigned seed) : random_(seed) {}

  View make(int depth) {
    // A branch ends at depth 0 or, one time in five, earlier, which mixes shallow and deep
    // children in one stack.
    if (depth == 0 || chance(0.2)) return decorate(leaf());
    std::vector<View> children;
    const int count = pick(1, 3);
    for (int i = 0; i < count; ++i) children.push_back(make(depth - 1));
    // No value leaves the spacing to the stack's own default. It is drawn before the kind of
    // stack, so a ZStack uses up random numbers for it without using it.
    const std::optional<double> spacing =
        chance(0.5) ? std::nullopt : std::optional<double>(pick(0, 6));
    // Of the five draws, 0 gives a ZStack, 1 and 2 an HStack, 3 and 4 a VStack.
    switch (pick(0, 4)) {
      case 0:
        return decorate(ui::ZStack(std::move(children)));
      case 1:
      case 2:
        return decorate(ui::HStack(ui::VerticalAlignment::top, spacing, std::move(children)));
      default:
        return decorate(ui::VStack(ui::HorizontalAlignment::leading, spacing, std::move(children)));
    }
  }

 private:
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  // Lengths run from 0 to 90 in steps of 7.5, so zero and fractional sizes both occur.
  double length() { return pick(0, 12) * 7.5; }

  View leaf() {
    static const char* const texts[] = {"a",   "Title",       "一二三四五六七八",
                                        "x y", "one\ntwo",    "A longer line of words",
                                        "12",  "待办事项清单"};
    switch (pick(0, 6)) {
      case 0:
        return View(ui::Color::black());
      case 1:
        return ui::Spacer(chance(0.5) ? std::nullopt : std::optional<double>(pick(0, 20)));
      case 2:
        return ui::Image("checklist");
      case 3:
        // The content depends on the line limit that modify may set further up, so an answer
        // remembered under one environment and given under another would show as a different text.
        return ui::EnvironmentReader([](const ui::EnvironmentValues& environment) -> View {
          return environment.lineLimit ? ui::Text("limited") : ui::Text("free text");
        });
      case 4:
        // The content depends on the size the reader gets, so an answer reused for a proposal it
        // does not hold for would change the frames inside.
        return ui::GeometryReader([](ui::Size size) {
          return View(ui::Color::white()).frame(ui::FixedFrame{size.width / 2, size.height / 3});
        });
      default:
        // The upper bound must stay the last index of texts, which holds eight entries.
        return ui::Text(texts[pick(0, 7)]);
    }
  }

  View decorate(View view) {
    const int count = pick(0, 2);
    // Each modifier wraps the result of the one before, so the order drawn matters: padding inside
    // a fixed frame lays out differently from padding around it.
    for (int i = 0; i < count; ++i) view = modify(std::move(view));
    return view;
  }

  View modify(View view) {
    // Twelve draws for twelve modifiers, with 11 falling to the default. A new case needs a higher
    // upper bound, or it takes the overlay's place.
    switch (pick(0, 11)) {
      case 0:
        return view.frame(
            ui::FixedFrame{chance(0.5) ? std::optional<double>(length()) : std::nullopt,
                           chance(0.5) ? std::optional<double>(length()) : std::nullopt});
      case 1:
        return view.frame(
            ui::FlexibleFrame{.maxWidth = ui::kInfinity, .alignment = ui::Alignment::leading()});
      case 2:
        // The lengths are drawn independently, so the ideal height can exceed the maximum, such as
        // 90 against 0. Layout with and without memory must agree on such frames too.
        return view.frame(ui::FlexibleFrame{.minWidth = length(),
                                            .idealHeight = length(),
                                            .maxHeight = chance(0.5) ? ui::kInfinity : length()});
      case 3:
        return view.frame(ui::FlexibleFrame{.maxWidth = length(),
                                            .maxHeight = chance(0.5) ? ui::kInfinity : length()});
      case 10:
        return view.padding(pick(0, 8));
      case 4:
        return view.layoutPriority(pick(-1, 2));
      case 5:
        return view.fixedSize(chance(0.5), chance(0.5));
      case 6:
        return view.font(ui::Font::system(pick(8, 16)));
      case 7:
        return view.lineLimit(pick(1, 3));
      case 8:
        return view.minimumScaleFactor(0.5);
      case 9:
        return view.background(View(ui::Color::white()));
      default:
        return view.overlay(ui::Text("!"), ui::Alignment::topTrailing());
    }
  }

  std::mt19937 random_;
};

TEST(LayoutCache, RememberingAnswersChangesNoLayout) {
  TreeMaker maker(20250310);
  // Besides two ordinary sizes, a narrow tall one squeezes the texts and an empty one leaves no
  // room at all. With 200 trees that makes up to 800 comparisons.
  const ui::Size sizes[] = {{170, 170}, {364, 382}, {40, 500}, {0, 0}};
  for (int tree = 0; tree < 200; ++tree) {
    const View view = maker.make(4);
    for (const ui::Size size : sizes) {
      expectSameLayout(layOut(view, size, true), layOut(view, size, false),
                       "tree " + std::to_string(tree) + " in " + std::to_string(size.width) + "x" +
                           std::to_string(size.height));
      // Stops at the first tree that differs, since expectSameLayout returns here even after a
      // fatal failure.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A leaf of a fixed size that counts how often it is measured; it keeps no
// answers, so it is measured whenever its parent is.
class CountedLeaf final : public ui::ViewNode {
 public:
  explicit CountedLeaf(ui::Size size) : size_(size) {}
  ui::Answer measure(const ui::ProposedSize&, const ui::LayoutContext&) const override {
    // Counts calls that reach the leaf; a question that a parent answers from memory never gets
    // here, which is what the tests below detect.
    ++measured;
    return ui::Answer::always(size_);
  }
  ui::LayoutNode place(const ui::Rect& bounds, const ui::LayoutContext&) const override {
    ui::LayoutNode node;
    node.kind = ui::NodeKind::color;
    node.frame = bounds;
    return node;
  }
  // Mutable because measuring is a const operation and the tests hold the leaf through a pointer
  // to const.
  mutable int measured = 0;

 private:
  ui::Size size_;
};

// A column with a leaf 30 wide and a text in a frame that grows to 80.
View growingColumn(const std::shared_ptr<const CountedLeaf>& leaf) {
  // The column is as wide as its wider child: max(30, min(offer, 80)) for a finite offer. Offered
  // 50 it is 50 wide, offered 20 it is 30, and offered 100 it is 80.
  return ui::VStack(ui::HorizontalAlignment::leading, 1,
                    {View(leaf), ui::Text("W").frame(ui::FlexibleFrame{
                                     .maxWidth = 80, .alignment = ui::Alignment::leading()})});
}

TEST(LayoutCache, AColumnThatTakesTheOfferedWidthAnswersNearbyWidthsFromMemory) {
  const auto leaf = std::make_shared<CountedLeaf>(ui::Size{30, 10});
  const View column = growingColumn(leaf);
  const FixedTextMeasurer measurer;
  const ui::EnvironmentValues environment;
  ui::LayoutCache cache;
  ui::LayoutContext start;
  start.measurer = &measurer;
  start.environment = &environment;
  // One context serves all the offers below, so what an earlier case left in memory decides
  // whether a later one measures.
  const ui::LayoutContext context = cache.enter(start, environment);
  // Up to the leaf's width the column is as wide as the leaf; from there to
  // the frame's maximum, as wide as offered; beyond, as wide as the frame.
  struct Case {
    double offer;
    double width;
    bool measuredAgain;
  };
  // The order matters. 20 is measured and its answer also serves 25; 50 is measured and serves 70
  // and 31.5, each with its own width; 100 is measured and serves 120 and, at the very edge, 80.
  // Moving a case can change which one has to measure.
  const Case cases[] = {{20, 30, true},      {25, 30, false}, {50, 50, true},   {70, 70, false},
                        {31.5, 31.5, false}, {100, 80, true}, {120, 80, false}, {80, 80, false}};
  for (const Case& c : cases) {
    // The leaf's count is never reset, so only its growth during this one question tells whether
    // the column was measured again.
    const int before = leaf->measured;
    const ui::Size size = column.node()->sizeThatFits({c.offer, 200}, context);
    EXPECT_EQ(size.width, c.width) << "offered " << c.offer;
    EXPECT_EQ(leaf->measured > before, c.measuredAgain) << "offered " << c.offer;
  }
}

TEST(LayoutCache, ColumnsThatTakeTheOfferedWidthLayOutAsWithoutMemory) {
  const auto leaf = std::make_shared<CountedLeaf>(ui::Size{30, 10});
  // Puts the growing column directly in a row, in a padded column and in a ZStack, so that its
  // remembered ranges must still hold when padding and neighbours change what it is offered.
  const View row =
      ui::HStack(ui::VerticalAlignment::top, 3,
                 {growingColumn(leaf), ui::Text("between").padding(2),
                  ui::VStack({growingColumn(leaf),
                              ui::Text("x").frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity})})
                      .padding(1.5),
                  ui::ZStack({growingColumn(leaf), View(ui::Color::black())})});
  // The widths run from nothing, through ones too tight for the row, to far more than the three
  // 80-wide frames can take.
  for (const double width : {0.0, 45.0, 100.0, 173.5, 250.0, 364.0, 1000.0}) {
    expectSameLayout(layOut(row, {width, 120}, true), layOut(row, {width, 120}, false),
                     "in " + std::to_string(width));
  }
}

TEST(LayoutCache, AReaderBuildsItsContentOncePerEnvironment) {
  int builds = 0;
  const View reader = ui::EnvironmentReader([&builds](const ui::EnvironmentValues&) {
    ++builds;
    return ui::Text("read");
  });
  // Twice under the same environment, once under another font.
  const FixedTextMeasurer measurer;
  // The reader stands in three places. The two plain ones, at different depths, share an
  // environment and so one build; the font makes a second environment and a second build, hence 2.
  ui::layoutWidget(ui::VStack({reader, ui::HStack({reader, reader.font(ui::Font::system(20))})}),
                   kLarge, {}, measurer);
  EXPECT_EQ(builds, 2);
}

}  // namespace
