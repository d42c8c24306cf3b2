// Paths, transforms, symbols and colours of the view layer.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/color.h"
#include "platform/ui/path.h"
#include "platform/ui/resolved_color.h"
#include "platform/ui/shape.h"
#include "platform/ui/symbols.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetRenderingMode;

// The scale is 15.75 / 448 = 18 / 512 = 0.03515625, so the first point (64, 32) becomes (2.25,
// 1.125) and, moved by (10, 20), lands on (12.25, 21.125).
TEST(Path, DesignOutlinesMapOntoTheRectangleTheyArePlacedIn) {
  ui::Path design;
  design.move({64, 32});
  design.addCurve({0, 96}, {28.7, 32}, {0, 60.7});
  design.addLine({448, 480});
  design.closeSubpath();
  const auto mapped = ui::pathMappedFromDesign(design, {448, 512});
  // Placed at the origin in the design's own size, the outline must come back unchanged.
  EXPECT_EQ(mapped({0, 0, 448, 512}), design);
  const auto placed = mapped({10, 20, 15.75, 18});
  // Move, curve, line and close make four elements. The check ends the test before the indexing
  // below could run past them.
  ASSERT_EQ(placed.elements().size(), 4u);
  EXPECT_DOUBLE_EQ(placed.elements()[0].point.x, 12.25);
  EXPECT_DOUBLE_EQ(placed.elements()[0].point.y, 21.125);
  EXPECT_DOUBLE_EQ(placed.elements()[1].control1.x, 10 + 28.7 * 15.75 / 448);
  EXPECT_EQ(placed.elements()[3].kind, ui::Path::Element::Kind::close);
}

// The line to NAN goes, and so does the whole curve, though its end point and second control point
// are finite. That leaves the move and the last line, hence 2.
TEST(Path, PointsThatAreNotFiniteAreDropped) {
  ui::Path path;
  path.move({0, 0});
  path.addLine({NAN, 1});
  path.addCurve({1, 1}, {INFINITY, 0}, {0, 0});
  path.addLine({2, 2});
  EXPECT_EQ(path.elements().size(), 2u);
  // A NAN horizontal scale makes each x NAN, even that of a point at 0, so nothing of the path is
  // left.
  ui::AffineTransform broken = ui::AffineTransform::scale(NAN, 1);
  EXPECT_TRUE(path.applying(broken).isEmpty());
}

TEST(Path, RoundedRectanglesStayInsideTheirRectangle) {
  const ui::Rect rect{2, 3, 40, 10};
  for (const auto style : {ui::CornerStyle::circular, ui::CornerStyle::continuous}) {
    // With a height of 10, a radius of 5 is exactly half of the short side and 50 is far beyond
    // it. Those, a negative radius and NAN must still give an outline that fills the rectangle
    // exactly.
    for (const double radius : {0.0, 3.0, 5.0, 50.0, -1.0, static_cast<double>(NAN)}) {
      const auto path = ui::Path::roundedRectangle(rect, radius, style);
      EXPECT_EQ(path.boundingRect(), rect) << radius;
    }
  }
  // A continuous corner leaves the straight edge earlier than a circular one.
  const auto circular = ui::Path::roundedRectangle({0, 0, 100, 100}, 10, ui::CornerStyle::circular);
  const auto continuous =
      ui::Path::roundedRectangle({0, 0, 100, 100}, 10, ui::CornerStyle::continuous);
  // The outline's first point lies one radius in from the left edge for a circular corner, and
  // farther in for a continuous one.
  EXPECT_DOUBLE_EQ(circular.elements()[0].point.x, 10);
  EXPECT_GT(continuous.elements()[0].point.x, 10);
}

TEST(Symbols, EveryNamedSymbolHasItsOwnDrawingInsideItsBox) {
  const char* names[] = {"checklist",
                         "lock.fill",
                         "calendar",
                         "plus.circle.fill",
                         "checkmark.circle",
                         "sun.max",
                         "chevron.left",
                         "chevron.right",
                         "plus",
                         "timer",
                         "play.fill",
                         "stop.fill",
                         "arrow.up.forward.app"};
  const ui::Font font = ui::Font::system(20);
  for (const char* name : names) {
    EXPECT_TRUE(ui::isKnownSymbol(name)) << name;
    const ui::Size size = ui::symbolSize(name, font);
    EXPECT_GT(size.width, 0) << name;
    // The height may differ a little from symbol to symbol: at font size 20, from 17.9 to 22.1
    // passes.
    EXPECT_NEAR(size.height, 20, 2.1) << name;
    const ui::Rect box{5, 7, size.width, size.height};
    const auto parts = ui::symbolParts(name, font, box);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(parts.empty()) << name;
    for (const auto& part : parts) {
      const auto bounds = part.path.boundingRect();
      // The slack of 1e-9 forgives rounding in the scaled coordinates, not a visible overhang.
      EXPECT_GE(bounds.minX(), box.minX() - 1e-9) << name;
      EXPECT_GE(bounds.minY(), box.minY() - 1e-9) << name;
      EXPECT_LE(bounds.maxX(), box.maxX() + 1e-9) << name;
      EXPECT_LE(bounds.maxY(), box.maxY() + 1e-9) << name;
    }
  }
  // Names are case-sensitive, and an unknown name still yields something to draw instead of
  // nothing.
  EXPECT_FALSE(ui::isKnownSymbol("Checklist"));
  EXPECT_FALSE(ui::symbolParts("no.such.symbol", font, {0, 0, 20, 20}).empty());
  // Heavier fonts draw heavier strokes.
  const auto regular = ui::symbolParts("plus", font, {0, 0, 20, 20});
  const auto semibold =
      ui::symbolParts("plus", font.withWeight(ui::FontWeight::semibold), {0, 0, 20, 20});
  EXPECT_GT(semibold[0].lineWidth, regular[0].lineWidth);
}

TEST(Colors, DescriptionsAndOpacity) {
  // An opaque colour is written with six digits. Any other alpha adds two more: 102 is 0x66, so
  // the next one ends in 66.
  EXPECT_EQ(ui::Color::sRGB(0x11 / 255.0, 0xab / 255.0, 0xac / 255.0).description(), "#11abac");
  EXPECT_EQ(ui::Color::sRGB(0xd1 / 255.0, 0xd1 / 255.0, 0xd1 / 255.0, 102 / 255.0).description(),
            "#d1d1d166");
  EXPECT_EQ(ui::Color::primary().description(), "primary");
  EXPECT_EQ(ui::Color::primary().opacity(0.22).description(), "primary@0.22");
  EXPECT_EQ(ui::Color::clear().description(), "clear");
  // NAN and -1 become 0 and 2 becomes 1, which gives 00ff00. The opacities multiply to 0.25, and
  // 0.25 * 255 = 63.75 rounds to 64, written 40.
  EXPECT_EQ(ui::Color::sRGB(NAN, 2, -1, 0.5).opacity(0.5).description(), "#00ff0040");
  EXPECT_TRUE(ui::Color::clear().isInvisible());
  EXPECT_TRUE(ui::Color::white().opacity(0).isInvisible());
}

TEST(Colors, StylesResolveBySchemeAndEveryNonFullColourModeIsMonochrome) {
  const auto light = ui::resolveColor(ui::Color::primary(), ui::ColorScheme::light,
                                      WidgetRenderingMode::fullColor);
  const auto dark =
      ui::resolveColor(ui::Color::primary(), ui::ColorScheme::dark, WidgetRenderingMode::fullColor);
  // In full colour the primary style is black on light and white on dark; red alone tells them
  // apart here.
  EXPECT_EQ(light.red, 0);
  EXPECT_EQ(dark.red, 1);
  const auto red = ui::Color::sRGB(1, 0, 0);
  EXPECT_EQ(ui::resolveColor(red, ui::ColorScheme::light, WidgetRenderingMode::fullColor),
            (ui::RGBA{1, 0, 0, 1}));
  for (const auto mode : {WidgetRenderingMode::accented, WidgetRenderingMode::vibrant}) {
    const auto mono = ui::resolveColor(red, ui::ColorScheme::light, mode);
    // Outside full colour, opaque red turns white and its strength moves into alpha. The primary
    // style turns opaque white even in the light scheme, where full colour makes it black, and
    // clear stays invisible.
    EXPECT_EQ(mono.red, 1);
    EXPECT_EQ(mono.green, 1);
    EXPECT_NEAR(mono.alpha, 0.2126, 1e-9);
    EXPECT_EQ(ui::resolveColor(ui::Color::primary(), ui::ColorScheme::light, mode),
              (ui::RGBA{1, 1, 1, 1}));
    EXPECT_EQ(ui::resolveColor(ui::Color::clear(), ui::ColorScheme::dark, mode).alpha, 0);
  }
}

}  // namespace
