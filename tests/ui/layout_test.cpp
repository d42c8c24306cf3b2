// The layout engine's own rules, on small trees with round-number text widths
// (an ASCII character is half the font size wide, any other one the full size).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/environment_geometry_reader.h"
#include "platform/ui/geometry_reader.h"
#include "platform/ui/image.h"
#include "platform/ui/shape.h"
#include "platform/ui/spacer.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "tests/support/layout_queries.h"

namespace {

namespace ui = platform::ui;
using plenda::testing::layOut;
using plenda::testing::nodesOfKind;
using plenda::testing::textNode;
using ui::Color;
using ui::NodeKind;
using ui::Rect;
using ui::View;

// At this size an ASCII character is 5 wide, any other one 10, and a line is 12 high, so "bbbb"
// measures 20 by 12. The expected frames below rest on these numbers.
const ui::Font kTen = ui::Font::system(10);

// Returns a View rather than a Text, so the result can stand in a child list beside colours and
// spacers and take view modifiers such as layoutPriority.
ui::View text(const std::string& content) {
  return ui::Text(content).font(kTen);
}

// Colour nodes in drawing order.
std::vector<Rect> colorFrames(const ui::WidgetLayout& layout) {
  // Frames are in the widget's coordinates, not the parent's: a colour inside a reader that starts
  // at y 20 is itself expected at y 20. Container backgrounds and overlays made of a colour are
  // collected too.
  std::vector<Rect> frames;
  for (const auto* node : nodesOfKind(layout.root, NodeKind::color)) frames.push_back(node->frame);
  return frames;
}

TEST(Layout, VerticalStackGivesSpacingThenFixedChildrenThenSharesSpacersEqually) {
  const auto layout =
      layOut(ui::VStack(ui::HorizontalAlignment::leading, 6,
                        {View(Color::black()).frame(ui::FixedFrame{.height = 20}), ui::Spacer(0),
                         View(Color::white()).frame(ui::FixedFrame{.width = 40, .height = 30}),
                         ui::Spacer(0)}),
             {100, 200});
  const auto spacers = nodesOfKind(layout.root, NodeKind::spacer);
  // An assertion rather than an expectation, because the lines after it index into the list.
  ASSERT_EQ(spacers.size(), 2u);
  // 200 - 3 x 6 spacing - 20 - 30 = 132, half to each spacer.
  EXPECT_EQ(spacers[0]->frame, (Rect{0, 26, 0, 66}));
  // The second spacer starts after 20 + 6 + 66 + 6 + 30 + 6 = 134. Its width is 0, since a spacer
  // grows along its stack only.
  EXPECT_EQ(spacers[1]->frame, (Rect{0, 134, 0, 66}));
  // The first colour fixes only its height, so it takes the full width of 100 offered to it. The
  // second fixes both lengths and stays 40 wide at the leading edge.
  EXPECT_EQ(colorFrames(layout), (std::vector<Rect>{{0, 0, 100, 20}, {0, 98, 40, 30}}));
}

TEST(Layout, StackOffersEqualSharesLeastFlexibleFirst) {
  // Flexibility: the short text 20, the long text 100, the colour unlimited.
  const auto layout =
      layOut(ui::HStack(ui::VerticalAlignment::top, 0,
                        {text(std::string(20, 'a')), text("bbbb"), View(Color::black())}),
             {120, 12});
  // The first share is 120 / 3 = 40, offered to the least flexible child. "bbbb" needs only 20 of
  // it, so 100 is left for the two others, and it still stands second in the row, at x 50.
  EXPECT_EQ(textNode(layout.root, "bbbb").frame, (Rect{50, 0, 20, 12}));
  const auto& longText = textNode(layout.root, std::string(20, 'a'));
  // The remaining 100 is halved. The long text wants 100 and gets 50, and with a height of 12 it
  // cannot wrap to a second line, so it is cut.
  EXPECT_EQ(longText.frame, (Rect{0, 0, 50, 12}));
  EXPECT_TRUE(longText.text->truncated);
  // The colour is served last and takes the 50 that is left. Serving order differs from drawing
  // order: it also stands last here only because it is the last child.
  EXPECT_EQ(colorFrames(layout), (std::vector<Rect>{{70, 0, 50, 12}}));
}

TEST(Layout, HigherLayoutPriorityIsServedFirst) {
  const auto layout = layOut(ui::HStack(ui::VerticalAlignment::top, 0,
                                        {text(std::string(20, 'a')).layoutPriority(1), text("bbbb"),
                                         View(Color::black())}),
                             {120, 12});
  // The same row as in the test above, but the priority puts the most demanding text ahead of
  // "bbbb", so it gets its whole 20 x 5 = 100.
  EXPECT_EQ(textNode(layout.root, std::string(20, 'a')).frame.width, 100);
  // Only 120 - 100 = 20 is left, shared equally by the two children of lower priority: "bbbb" is
  // held to 10, half of what it wants, and the colour gets the other 10.
  EXPECT_EQ(textNode(layout.root, "bbbb").frame.width, 10);
  EXPECT_EQ(colorFrames(layout).at(0).width, 10);
}

TEST(Layout, SpacerKeepsItsMinimumAndLeavesTheRestToText) {
  const auto layout = layOut(ui::HStack({text(std::string(40, 'a')), ui::Spacer(10)}), {100, 12});
  // 100 - 8 (default spacing) - 10 (spacer minimum) = 82 offered to the
  // text, which fills 80 with whole characters; the spacer takes the rest.
  EXPECT_EQ(textNode(layout.root, std::string(40, 'a')).frame.width, 80);
  // The spacer starts at 80 + 8 = 88 and reaches the end at 100, 2 more than its minimum. Its
  // height is 0, and y 6 is the middle of the 12-point row, because a stack given no alignment
  // centres its children.
  EXPECT_EQ(nodesOfKind(layout.root, NodeKind::spacer).at(0)->frame, (Rect{88, 6, 12, 0}));
}

TEST(Layout, AStackOfManyChildrenServesTheFixedOnesFirst) {
  // More children than a stack works out its shares for on the stack: the
  // fixed ones are served first, the colour takes what is left.
  std::vector<View> children;
  for (int i = 0; i < 12; ++i) {
    // Child 5 is the single flexible one. It stands in the middle, so the frames on both sides of
    // it show whether its share was worked out correctly.
    children.push_back(i == 5
                           ? View(Color::white())
                           : View(Color::black()).frame(ui::FixedFrame{.width = 10, .height = 10}));
  }
  const auto layout = layOut(ui::HStack(ui::VerticalAlignment::top, 2, children), {200, 50});
  std::vector<Rect> expected;
  for (int i = 0; i < 12; ++i) {
    // 200 - 11 x 10 - 11 x 2 = 68 for the colour.
    const double x = i * 12.0 + (i > 5 ? 68 - 10 : 0);
    // Each fixed child advances x by 10 + 2. Past child 5 all are shifted by 58, as the colour is
    // 68 wide rather than 10: child 6 stands at 72 + 58 = 130, which is 5 x 12 + 68 + 2. Only the
    // colour takes the full height of 50.
    expected.push_back(i == 5 ? Rect{x, 0, 68, 50} : Rect{x, 0, 10, 10});
  }
  EXPECT_EQ(colorFrames(layout), expected);
}

TEST(Layout, EmptyViewsTakeNeitherPlaceNorSpacing) {
  const auto layout = layOut(ui::VStack(ui::HorizontalAlignment::leading, 10,
                                        {text("a"), ui::EmptyView(), text("b"), ui::EmptyView()})
                                 .fixedSize(),
                             {100, 100});
  // Exactly one spacing lies between the two texts. If the empty view between them counted as a
  // child, the gap would be 20.
  EXPECT_EQ(textNode(layout.root, "b").frame.y - textNode(layout.root, "a").frame.maxY(), 10);
  // Empty views are dropped from the tree altogether, not kept as nodes of zero size.
  EXPECT_TRUE(nodesOfKind(layout.root, NodeKind::empty).empty());
}

TEST(Layout, EnvironmentReaderStandsInAStackAsItsContent) {
  const auto read = [](ui::View content) {
    // The content is captured by value, because the builder runs during layout, after this
    // lambda's parameter is gone.
    return ui::EnvironmentReader([content](const ui::EnvironmentValues&) { return content; });
  };
  // Empty: neither place nor spacing.
  const auto empty = layOut(ui::VStack(ui::HorizontalAlignment::leading, 10,
                                       {text("a"), read(ui::EmptyView()), text("b")})
                                .fixedSize(),
                            {100, 100});
  // The same gap as with a plain empty view: the stack looks at what the reader produces, not at
  // the reader itself.
  EXPECT_EQ(textNode(empty.root, "b").frame.y - textNode(empty.root, "a").frame.maxY(), 10);

  // A spacer: keeps its minimum and takes what is left, along the stack only.
  const auto spaced = layOut(
      ui::HStack(ui::VerticalAlignment::top, 0, {text("ab"), read(ui::Spacer(30)), text("cd")}),
      {100, 12});
  // The two texts take 10 each, so the spacer gets 100 - 20 = 80, well above its minimum of 30,
  // and "cd" starts at 90.
  EXPECT_EQ(textNode(spaced.root, "cd").frame.x, 90);
  EXPECT_EQ(nodesOfKind(spaced.root, NodeKind::spacer).at(0)->frame, (Rect{10, 0, 80, 0}));

  // A priority: served before the other children.
  const auto served = layOut(
      ui::HStack(ui::VerticalAlignment::top, 0,
                 {text(std::string(20, 'a')), read(text(std::string(20, 'b')).layoutPriority(1))}),
      {120, 12});
  // The priority is set on the view inside the reader and still reaches the stack. The second
  // child gets its whole 100 first, and the first child is left with 20.
  EXPECT_EQ(textNode(served.root, std::string(20, 'b')).frame.width, 100);
  EXPECT_EQ(textNode(served.root, std::string(20, 'a')).frame.width, 20);

  // What it reads decides: a spacer only in the dark.
  const auto darkSpacer = ui::EnvironmentReader([](const ui::EnvironmentValues& environment) {
    // Both branches have to be views for the conditional to have one type, hence the explicit View
    // around the spacer.
    return environment.colorScheme == ui::ColorScheme::dark ? ui::View(ui::Spacer(0))
                                                            : ui::EmptyView();
  });
  const auto row = ui::HStack(ui::VerticalAlignment::top, 5, {text("ab"), darkSpacer, text("cd")});
  ui::EnvironmentValues dark;
  dark.colorScheme = ui::ColorScheme::dark;
  // In the dark the spacer pushes "cd" to the end: 100 - 10 = 90.
  EXPECT_EQ(textNode(layOut(row, {100, 12}, dark).root, "cd").frame.x, 90);
  // Without the dark scheme the reader is empty, so the row is 10 + 5 + 10 = 25. A spacer of
  // length 0 would still add a second spacing and give 30. The ends are subtracted because a row
  // of fixed size is centred in the widget, so its x is not 0.
  EXPECT_EQ(textNode(layOut(row.fixedSize(), {100, 12}).root, "cd").frame.maxX() -
                textNode(layOut(row.fixedSize(), {100, 12}).root, "ab").frame.x,
            25);
}

TEST(Layout, FramesFixedFlexibleAndAligned) {
  struct Case {
    const char* name;
    ui::View view;
    Rect expected;  // of the content (the colour or the text)
  };
  // The widget is 100 by 100 and centres what it holds, so a 30 by 40 frame starts at (100 - 30) /
  // 2 = 35 and (100 - 40) / 2 = 30. Alignment then acts inside the frame: with a minimum width of
  // 60 the frame spans 20 to 80, and trailing text 10 wide starts at 70. A line of text is 12
  // high, hence y 44.
  const Case cases[] = {
      {"fixed frame centres its content",
       View(Color::black()).frame(ui::FixedFrame{.width = 30, .height = 40}),
       {35, 30, 30, 40}},
      {"a fixed width passes the height on",
       View(Color::black()).frame(ui::FixedFrame{.width = 30}),
       {35, 0, 30, 100}},
      {"max infinity takes what it is offered, content aligned",
       text("ab").frame(
           ui::FlexibleFrame{.maxWidth = ui::kInfinity, .alignment = ui::Alignment::topLeading()}),
       {0, 44, 10, 12}},
      {"max infinity asked for its ideal gives the content's",
       text("abcd").frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity}).fixedSize(),
       {40, 44, 20, 12}},
      {"a minimum raises a small content's frame",
       text("ab").frame(ui::FlexibleFrame{.minWidth = 60, .alignment = ui::Alignment::trailing()}),
       {70, 44, 10, 12}},
      {"a maximum caps the colour",
       View(Color::black()).frame(ui::FlexibleFrame{.maxWidth = 25, .maxHeight = 5}),
       {37.5, 47.5, 25, 5}},
      {"an ideal size answers an offer of nothing",
       View(Color::black())
           .frame(ui::FlexibleFrame{.idealWidth = 33, .idealHeight = 7})
           .fixedSize(),
       {33.5, 46.5, 33, 7}},
  };
  for (const auto& c : cases) {
    const auto layout = layOut(c.view, {100, 100});
    // Looks for the content by kind, because the frame modifiers may stand above it in the tree
    // and the expected rectangle is the content's, not the frame's.
    const auto content = plenda::testing::findAll(layout.root, [](const ui::LayoutNode& node) {
      return node.kind == NodeKind::color || node.kind == NodeKind::text;
    });
    // Guards the index on the next line. A failure here ends the whole test, so later cases are
    // not run.
    ASSERT_EQ(content.size(), 1u) << c.name;
    EXPECT_EQ(content[0]->frame, c.expected) << c.name;
  }
}

TEST(Layout, PaddingShrinksTheOfferAndInsetsTheContent) {
  const auto layout = layOut(View(Color::black()).padding(ui::EdgeInsets{1, 2, 3, 4}), {100, 100});
  // The insets are given as top, leading, bottom, trailing: x is 2 and y is 1, the width is 100 -
  // 2 - 4 = 94 and the height 100 - 1 - 3 = 96.
  EXPECT_EQ(colorFrames(layout), (std::vector<Rect>{{2, 1, 94, 96}}));

  // Text wraps at the width the padding leaves: 10 characters of 10 points in 50.
  const auto wrapped =
      layOut(ui::Text("一二三四五六七八九十").font(kTen).padding(ui::EdgeInsets{0, 25, 0, 25}),
             {100, 100});
  const auto& node = textNode(wrapped.root, "一二三四五六七八九十");
  // Five characters fit in 50, so the ten make two lines, 24 high, centred at (100 - 24) / 2 = 38.
  EXPECT_EQ(node.frame, (Rect{25, 38, 50, 24}));
  EXPECT_EQ(node.text->lines, 2);
}

TEST(Layout, GeometryReaderTakesWhatItIsOfferedAndPlacesContentTopLeading) {
  // No real size is negative, so this start value cannot be mistaken for one the builder received.
  ui::Size seen{-1, -1};
  const auto reader = ui::GeometryReader([&seen](ui::Size size) {
    seen = size;
    return View(Color::black()).frame(ui::FixedFrame{.width = size.width / 2, .height = 10});
  });
  const auto layout =
      layOut(ui::VStack(ui::HorizontalAlignment::leading, 8, {text("title"), reader}), {100, 100});
  // The title takes 12 and the spacing 8, which leaves 80 of the height. The reader takes all of
  // it and hands that size to its builder.
  EXPECT_EQ(seen, (ui::Size{100, 80}));
  const auto readers = nodesOfKind(layout.root, NodeKind::geometryReader);
  ASSERT_EQ(readers.size(), 1u);
  EXPECT_EQ(readers[0]->frame, (Rect{0, 20, 100, 80}));
  // Half of the 100 passed in, placed at the reader's own top leading corner rather than centred
  // in it.
  EXPECT_EQ(colorFrames(layout), (std::vector<Rect>{{0, 20, 50, 10}}));

  // Offered nothing, a reader answers 10 by 10.
  const auto ideal =
      layOut(ui::GeometryReader([](ui::Size) { return ui::EmptyView(); }).fixedSize(), {100, 100});
  EXPECT_EQ(nodesOfKind(ideal.root, NodeKind::geometryReader).at(0)->frame, (Rect{45, 45, 10, 10}));
}

TEST(Layout, EnvironmentGeometryReaderBuildsOncePerPlacementFromSizeAndEnvironment) {
  int builds = 0;
  std::optional<ui::Color> seenForeground;
  ui::Size seen{-1, -1};
  // The builder writes to locals through references, so these must outlive the layout call that
  // runs it.
  const auto reader =
      ui::EnvironmentGeometryReader([&](ui::Size size, const ui::EnvironmentValues& environment) {
        ++builds;
        seen = size;
        seenForeground = environment.foregroundStyle;
        return View(Color::black()).frame(ui::FixedFrame{.width = size.width / 2, .height = 10});
      });
  // Nested stacks measure the reader many times; it builds only when placed.
  const auto layout = layOut(ui::VStack(ui::HorizontalAlignment::leading, 8,
                                        {text("title"), ui::HStack({reader, text("side")})})
                                 .foregroundStyle(Color::white()),
                             {100, 100});
  // A count above 1 would mean the builder also runs while the stacks measure, and a count of 0
  // that it never ran.
  EXPECT_EQ(builds, 1);
  // "side" is 20 wide and the inner stack has the default spacing of 8, so 72 is left across;
  // down, the title and its spacing leave 80.
  EXPECT_EQ(seen, (ui::Size{100 - 8 - 20, 80}));
  // The style is set on the outer stack, so this shows that the builder sees the environment
  // inherited at its place in the tree.
  EXPECT_EQ(seenForeground, Color::white());
  EXPECT_EQ(colorFrames(layout), (std::vector<Rect>{{0, 20, 36, 10}}));
}

TEST(Layout, ZStackIsAsLargeAsItsLargestChildAndAlignsTheRest) {
  const auto layout =
      layOut(ui::ZStack(ui::Alignment::bottomTrailing(),
                        {View(Color::black()).frame(ui::FixedFrame{.width = 40, .height = 20}),
                         View(Color::white()).frame(ui::FixedFrame{.width = 10, .height = 30})})
                 .fixedSize(),
             {100, 100});
  // The width comes from the black child and the height from the white one: each axis takes its
  // own maximum. The 40 by 30 result is centred at 30, 35.
  EXPECT_EQ(nodesOfKind(layout.root, NodeKind::zstack).at(0)->frame, (Rect{30, 35, 40, 30}));
  // Both children end at the stack's bottom trailing corner, (70, 65): the black one starts at y
  // 65 - 20 = 45, the white one at x 70 - 10 = 60.
  EXPECT_EQ(colorFrames(layout), (std::vector<Rect>{{30, 45, 40, 20}, {60, 35, 10, 30}}));
}

TEST(Layout, OverlayAndBackgroundFollowThePrimaryViewsSize) {
  const auto layout =
      layOut(text("abcd")
                 .background(View(Color::black()))
                 .overlay(View(Color::white()).frame(ui::FixedFrame{.width = 4, .height = 4}),
                          ui::Alignment::topTrailing())
                 .fixedSize(),
             {100, 100});
  const auto& label = textNode(layout.root, "abcd");
  EXPECT_EQ(label.frame, (Rect{40, 44, 20, 12}));
  // The background comes first because it is drawn behind the text, and it takes the text's size.
  // The overlay keeps its own 4 by 4 and ends at the text's right edge: 40 + 20 - 4 = 56.
  EXPECT_EQ(colorFrames(layout), (std::vector<Rect>{{40, 44, 20, 12}, {56, 44, 4, 4}}));
}

TEST(Layout, FixedSizeKeepsTheIdealLengthOnOneAxis) {
  const std::string message = "一二三四五六七八九十";
  // Vertically fixed: wraps at the width, keeps all its lines in a short space.
  const auto layout =
      layOut(ui::VStack(ui::HorizontalAlignment::leading, 0,
                        {ui::Text(message).font(kTen).fixedSize(false, true), ui::Spacer(0)}),
             {30, 20});
  const auto& node = textNode(layout.root, message);
  // Three characters fit in 30, so ten need four lines. Their 48 points exceed the widget's 20,
  // and the text overflows instead of losing lines.
  EXPECT_EQ(node.text->lines, 4);
  EXPECT_EQ(node.frame.height, 48);
  EXPECT_FALSE(node.text->truncated);
}

TEST(Layout, ALineBreakPastTheLineLimitCutsTheTextAsTruncationDoes) {
  // The last line shown ends in "…" (10 points at 10), so it is measured,
  // and so is the room it leaves to its neighbours.
  struct Case {
    const char* title;
    std::optional<int> limit;
    double offered;
    int lines;
    bool truncated;
    double width;
  };
  // "Line one" is 40 wide and the "…" adds 10. In a width of 45 only seven characters fit beside
  // it: 35 + 10. With two lines shown of "a\nb\nc", the last is "b…", 15 wide, and sets the width.
  // A break at the very end counts as cut too, though no text follows it.
  const Case cases[] = {
      {"Line one\nLine two", 1, 200, 1, true, 40 + 10},
      {"Line one\n", 1, 200, 1, true, 40 + 10},
      {"Line one\nLine two", 1, 45, 1, true, 45},  // the "…" within the width
      {"a\nb\nc", 2, 200, 2, true, 5 + 10},
      {"a\nb", 2, 200, 2, false, 5},
      {"Line one\nLine two", std::nullopt, 200, 2, false, 40},
  };
  for (const auto& c : cases) {
    // The extra 5 is the room "x" takes, so exactly the offered width is left for the text. The
    // spacer, whose minimum is 0, fills what the text does not use.
    const auto layout =
        layOut(ui::HStack(ui::VerticalAlignment::top, 0,
                          {text(c.title).lineLimit(c.limit), ui::Spacer(0), text("x")}),
               {c.offered + 5, 100});
    const auto& node = textNode(layout.root, c.title);
    EXPECT_EQ(node.text->lines, c.lines) << c.title;
    EXPECT_EQ(node.text->truncated, c.truncated) << c.title;
    EXPECT_EQ(node.frame.x, 0) << c.title;
    EXPECT_EQ(node.frame.size(), (ui::Size{c.width, c.lines * 12.0})) << c.title;
    // The row fills its width whatever the text measures, so "x" begins where the offered width
    // ends.
    EXPECT_EQ(textNode(layout.root, "x").frame.x, c.offered) << c.title;
  }
}

TEST(Layout, BadSizesAreClampedBeforeUse) {
  // Not-a-number and negative lengths become 0, while huge and infinite ones become the largest
  // widget length.
  EXPECT_EQ(layOut(ui::EmptyView(), {NAN, -5}).size, (ui::Size{0, 0}));
  EXPECT_EQ(layOut(ui::EmptyView(), {1e300, INFINITY}).size,
            (ui::Size{ui::kMaxWidgetLength, ui::kMaxWidgetLength}));

  // Bad values go in through each kind of length at once: spacing, fixed and flexible frames, a
  // spacer's minimum and padding. One that slipped through would spread by arithmetic to other
  // frames, so the whole tree is checked.
  const auto layout =
      layOut(ui::VStack(ui::HorizontalAlignment::leading, NAN,
                        {View(Color::black()).frame(ui::FixedFrame{.width = -5, .height = NAN}),
                         View(Color::white()).frame(ui::FixedFrame{.width = 1e300, .height = 10}),
                         ui::Spacer(-3),
                         View(Color::black()).padding(ui::EdgeInsets{NAN, -4, INFINITY, 0})})
                 .frame(ui::FlexibleFrame{.minWidth = NAN, .maxWidth = -1, .maxHeight = NAN}),
             {100, 100});
  // A lambda cannot call itself by name, so it is handed to itself as an argument to walk down the
  // children.
  const auto check = [](const ui::LayoutNode& node, const auto& self) -> void {
    for (const double value : {node.frame.x, node.frame.y, node.frame.width, node.frame.height}) {
      EXPECT_TRUE(std::isfinite(value)) << ui::nodeKindName(node.kind);
    }
    EXPECT_GE(node.frame.width, 0);
    EXPECT_GE(node.frame.height, 0);
    EXPECT_LE(node.frame.width, ui::kMaxLength);
    for (const auto& child : node.children) self(child, self);
  };
  check(layout.root, check);
  const auto colours = colorFrames(layout);
  ASSERT_EQ(colours.size(), 3u);
  // The negative width and the not-a-number height both become 0, rather than being treated as
  // lengths that were not given.
  EXPECT_EQ(colours[0].width, 0);
  EXPECT_EQ(colours[0].height, 0);
  // Lengths inside the tree are held to kMaxLength, a limit separate from kMaxWidgetLength, which
  // bounds the widget itself.
  EXPECT_EQ(colours[1].width, ui::kMaxLength);
}

TEST(Layout, ContentIsCentredInsideTheContentMarginsAndTheBackgroundGoesEdgeToEdge) {
  // The layout function is called directly here, with its own measurer, so that content margins
  // can be passed to it.
  const plenda::testing::FixedTextMeasurer measurer;
  const auto layout =
      ui::layoutWidget(text("ab")
                           .containerBackground(View(Color::black()))
                           .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity,
                                                    .maxHeight = ui::kInfinity,
                                                    .alignment = ui::Alignment::topLeading()}),
                       {170, 170}, {}, measurer, ui::kDefaultContentMargins);
  // The background is lifted out of the frame it was declared in and becomes the root's first
  // child, so it is drawn before the content.
  ASSERT_EQ(layout.root.children.front().kind, NodeKind::containerBackground);
  EXPECT_EQ(layout.root.children.front().children.at(0).frame, (Rect{0, 0, 170, 170}));
  // The infinite frame fills only the area inside the margins, so its top leading corner, where
  // the text stands, is at 16, 16 while the background still starts at 0, 0.
  EXPECT_EQ(textNode(layout.root, "ab").frame, (Rect{16, 16, 10, 12}));
}

TEST(Layout, SymbolsAreSizedByTheirFont) {
  const auto layout =
      layOut(ui::HStack(ui::VerticalAlignment::center, 0,
                        {ui::Image("plus").font(ui::Font::system(20)),
                         ui::Image("checklist").font(ui::Font::system(ui::TextStyle::title2))}),
             {200, 100});
  const auto images = nodesOfKind(layout.root, NodeKind::image);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0]->frame.size(), (ui::Size{20, 20}));
  // The text style resolves to 17 points, and the symbol's height follows it.
  EXPECT_EQ(images[1]->symbol->font.size, 17);
  EXPECT_NEAR(images[1]->frame.height, 17, 1e-9);
  // Symbols keep their size whatever they are offered.
  const auto squeezed = layOut(
      ui::Image("plus").font(ui::Font::system(20)).frame(ui::FixedFrame{.width = 5}), {100, 100});
  // The frame around it is only 5 wide, so the symbol reaches past it instead of being shrunk or
  // cut.
  EXPECT_EQ(nodesOfKind(squeezed.root, NodeKind::image).at(0)->frame.width, 20);
}

}  // namespace
