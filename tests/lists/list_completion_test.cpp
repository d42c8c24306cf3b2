/*
 * Checks the checkbox drawing at two levels: the vector paths of ListCompletionShape and the
 * layers that ListCompletionIcon builds from them. The paths are designed in a box of 448 by 512
 * and scaled into the target rectangle. The unchecked and checked parts hold the outer square plus
 * a second subpath, which the even-odd rule cuts out of it. That is why the icon tests look at
 * fill rules and layer order as well as at colours.
 */
#include <gtest/gtest.h>

#include "tests/lists/list_views_fixture.h"
#include "widgets/lists/list_completion_icon.h"
#include "widgets/lists/list_completion_shape.h"

namespace {

namespace ui = platform::ui;
using plenda::ListCompletionIcon;
using plenda::ListCompletionShape;
using Part = ListCompletionShape::Part;
using Kind = ui::Path::Element::Kind;
using plenda::testing::hex;
using plenda::testing::layOut;
using plenda::testing::nodesOfKind;

// A subpath begins with a move, so counting the moves counts the subpaths.
std::size_t subpaths(const ui::Path& path) {
  std::size_t count = 0;
  for (const auto& element : path.elements()) count += element.kind == Kind::move ? 1 : 0;
  return count;
}

TEST(ListCompletionShape, MapsItsDesignBoxOntoTheRectangle) {
  const ListCompletionShape outer{Part::outer};
  // A rectangle equal to the design box means a scale of 1 and no offset, so the path must come
  // back unchanged.
  EXPECT_EQ(outer.path({0, 0, 448, 512}), outer.designPath());
  // Both axes scale by 15.75 / 448 = 18 / 512 = 0.03515625. The first design point (64, 32)
  // becomes (10 + 2.25, 20 + 1.125) = (12.25, 21.125).
  const auto mapped = outer.path({10, 20, 15.75, 18});
  ASSERT_FALSE(mapped.isEmpty());
  EXPECT_DOUBLE_EQ(mapped.elements().front().point.x, 12.25);
  EXPECT_DOUBLE_EQ(mapped.elements().front().point.y, 21.125);
  // In the icon's frame the square is 15.75 wide and starts 1.125 below the top.
  const auto square = mapped.boundingRect();
  EXPECT_DOUBLE_EQ(square.x, 10);
  EXPECT_DOUBLE_EQ(square.width, 15.75);
  EXPECT_DOUBLE_EQ(square.y, 21.125);
  EXPECT_DOUBLE_EQ(square.height, 15.75);
}

TEST(ListCompletionShape, EachPartAddsItsSubpathToTheSquare) {
  struct Case {
    Part part;
    std::size_t subpaths;
    ui::Rect lastBounds;  // of the subpath the part adds (the square for outer)
  };
  // The inner square of the unchecked part is inset by 48 on each side: it starts at (0 + 48, 32 +
  // 48) and is 448 - 96 = 352 wide.
  const Case cases[] = {
      {Part::outer, 1, {0, 32, 448, 448}},
      {Part::unchecked, 2, {48, 80, 352, 352}},
      {Part::checked, 2, {101.7, 165.6, 244.6, 180.8}},
  };
  for (const auto& c : cases) {
    const auto path = ListCompletionShape{c.part}.designPath();
    EXPECT_EQ(subpaths(path), c.subpaths);
    // The square first, whole and closed.
    EXPECT_EQ(path.elements().front().point, (ui::Point{64, 32}));
    EXPECT_EQ(path.elements()[9].kind, Kind::close);
    ui::Path last;
    const auto& elements = path.elements();
    // Elements 0 to 9 are the outer square, so the added subpath starts at 10. It is rebuilt on
    // its own because the bounds of the whole path would be those of the square.
    for (std::size_t i = c.part == Part::outer ? 0 : 10; i < elements.size(); ++i) {
      const auto& e = elements[i];
      // Close elements are not copied: they add no point and so do not change the bounds.
      if (e.kind == Kind::move) last.move(e.point);
      if (e.kind == Kind::line) last.addLine(e.point);
      if (e.kind == Kind::curve) last.addCurve(e.point, e.control1, e.control2);
    }
    const auto bounds = last.boundingRect();
    EXPECT_NEAR(bounds.x, c.lastBounds.x, 1e-9) << static_cast<int>(c.part);
    EXPECT_NEAR(bounds.y, c.lastBounds.y, 1e-9) << static_cast<int>(c.part);
    EXPECT_NEAR(bounds.width, c.lastBounds.width, 1e-9) << static_cast<int>(c.part);
    EXPECT_NEAR(bounds.height, c.lastBounds.height, 1e-9) << static_cast<int>(c.part);
    EXPECT_EQ(elements.back().kind, Kind::close);
  }
}

TEST(ListCompletionIcon, LayersByStateAndRenderingMode) {
  const auto stroke = hex(0x616161), fill = hex(0x11abac), mark = hex(0xffffff);
  struct Case {
    bool complete;
    bool monochrome;
    std::vector<std::string> shapes;  // in drawing order
    std::vector<ui::Color> colors;
    std::vector<ui::FillRule> rules;
  };
  // In full colour, a complete item has the mark colour as a filled square beneath, which shows
  // through the hole in the checked shape above it. Swapping the two layers would hide the check
  // mark.
  const Case cases[] = {
      {false, false, {"listCompletion.unchecked"}, {stroke}, {ui::FillRule::evenOdd}},
      {false, true, {"listCompletion.unchecked"}, {stroke}, {ui::FillRule::evenOdd}},
      {true,
       false,
       {"listCompletion.outer", "listCompletion.checked"},
       {mark, fill},
       {ui::FillRule::nonZero, ui::FillRule::evenOdd}},
      // Monochrome cuts the mark out: no layer beneath it.
      {true, true, {"listCompletion.checked"}, {fill}, {ui::FillRule::evenOdd}},
  };
  for (const auto& c : cases) {
    const auto layout =
        layOut(ListCompletionIcon{c.complete, stroke, fill, mark, c.monochrome}.body(), {18, 18});
    const auto shapes = nodesOfKind(layout.root, ui::NodeKind::shape);
    // The loop indexes three expected vectors by the shapes found, so the counts have to agree
    // first.
    ASSERT_EQ(shapes.size(), c.shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      EXPECT_EQ(shapes[i]->shape->name, c.shapes[i]);
      EXPECT_EQ(shapes[i]->color, c.colors[i]);
      EXPECT_EQ(shapes[i]->shape->fillRule, c.rules[i]);
      // A height of 18 gives a width of 18 * 448 / 512 = 15.75. Centring it in 18 leaves (18 -
      // 15.75) / 2 = 1.125 on the left.
      EXPECT_EQ(shapes[i]->frame, (ui::Rect{1.125, 0, 15.75, 18}));
    }
    const auto hidden = plenda::testing::findAll(
        layout.root, [](const ui::LayoutNode& node) { return node.accessibility.hidden; });
    // One hidden node even with two layers: accessibility is switched off once for the icon, not
    // per shape.
    EXPECT_EQ(hidden.size(), 1u);
  }
}

}  // namespace
