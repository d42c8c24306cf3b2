/*
 * Turns a symbol name into vector parts ready to draw in a rectangle. Builder functions each
 * return a drawing in a design box of its own; the catalogue gathers them on first use and keeps
 * them, and drawing() looks names up there. symbolSize and symbolParts both go through drawing(),
 * so the space asked for a name and the parts drawn come from the same box. The font's size
 * matters only to symbolSize and its weight only to symbolParts, where the rectangle sets the
 * scale.
 */
#include "platform/ui/symbols.h"

#include <cmath>
#include <map>
#include <string>

namespace platform::ui {
namespace {

// A drawing in design units: 100 units are the font's point size.
struct SymbolDrawing {
  Size box;
  std::vector<SymbolPart> parts;
};

// Stroke widths in design units at regular weight.
constexpr double kStroke = 9;

// The line width of 0 stays 0 when symbolParts scales it.
SymbolPart fill(Path path, FillRule rule = FillRule::nonZero) {
  return {std::move(path), false, rule, 0};
}
// The width is in design units and is scaled together with the path in symbolParts.
SymbolPart stroke(Path path, double width = kStroke) {
  return {std::move(path), true, FillRule::nonZero, width};
}

Path polyline(std::initializer_list<Point> points) {
  Path path;
  bool first = true;
  for (const Point p : points) {
    // A path needs a starting point before its first line, so the first point moves and the rest
    // draw. An empty list gives an empty path.
    if (first) {
      path.move(p);
      first = false;
    } else {
      path.addLine(p);
    }
  }
  return path;
}

Path polygon(std::initializer_list<Point> points) {
  Path path = polyline(points);
  // Closing draws the last edge, so callers don't repeat the first point.
  path.closeSubpath();
  return path;
}

Path circle(double cx, double cy, double r) {
  // The ellipse is given by its bounding box: centre (50, 50) with radius 46 becomes a 92 by 92
  // square at (4, 4).
  return Path::ellipse({cx - r, cy - r, 2 * r, 2 * r});
}

SymbolDrawing checklist() {
  SymbolDrawing d{{120, 100}, {}};
  // The rows lie 32 units apart around the middle of the box. y grows downwards, so y + 6 is the
  // low point of each tick.
  for (const double y : {18.0, 50.0, 82.0}) {
    d.parts.push_back(stroke(polyline({{8, y - 1}, {15, y + 6}, {28, y - 8}})));
    d.parts.push_back(stroke(polyline({{44, y}, {112, y}})));
  }
  return d;
}

SymbolDrawing lockFill() {
  SymbolDrawing d{{80, 100}, {}};
  Path shackle;
  shackle.move({19, 46});
  shackle.addLine({19, 30});
  // addCurve takes the end point first, then the two control points. The first control point lies
  // straight above the leg at x = 19, so line and arch meet without a kink.
  shackle.addCurve({40, 8}, {19, 17}, {28, 8});
  shackle.addCurve({61, 30}, {52, 8}, {61, 17});
  shackle.addLine({61, 46});
  d.parts.push_back(stroke(std::move(shackle), 10));
  // The body starts at y = 42 and the shackle's legs run down to 46, so the two overlap and no gap
  // shows between them.
  d.parts.push_back(fill(Path::roundedRectangle({6, 42, 68, 52}, 10, CornerStyle::continuous)));
  return d;
}

SymbolDrawing calendar() {
  SymbolDrawing d{{110, 100}, {}};
  const Rect outline{7, 12, 96, 80};
  d.parts.push_back(stroke(Path::roundedRectangle(outline, 14, CornerStyle::continuous), 8));
  // The header band, rounded at the top like the outline.
  Path band;
  // The band follows the outline's edges, x from 7 to 103 and top at 12. Change it together with
  // the outline rectangle.
  band.move({7, 34});
  band.addLine({7, 30});
  band.addCurve({25, 12}, {7, 20}, {15, 12});
  band.addLine({85, 12});
  band.addCurve({103, 30}, {95, 12}, {103, 20});
  band.addLine({103, 34});
  band.closeSubpath();
  d.parts.push_back(fill(std::move(band)));
  for (const double y : {52.0, 72.0}) {
    // The four columns are 18 units apart and centred on x = 55, the middle of the 110 unit box.
    for (const double x : {28.0, 46.0, 64.0, 82.0}) d.parts.push_back(fill(circle(x, y, 5.5)));
  }
  return d;
}

SymbolDrawing plusCircleFill() {
  SymbolDrawing d{{100, 100}, {}};
  Path path = circle(50, 50, 46);
  // The plus is a hole in the disc (even-odd rule).
  path.addPath(polygon({{45, 24},
                        {55, 24},
                        {55, 45},
                        {76, 45},
                        {76, 55},
                        {55, 55},
                        {55, 76},
                        {45, 76},
                        {45, 55},
                        {24, 55},
                        {24, 45},
                        {45, 45}}));
  // A point in the plus lies inside two outlines, an even count, so it stays unpainted. Under
  // nonZero the hole would depend on the directions in which disc and plus are drawn.
  d.parts.push_back(fill(std::move(path), FillRule::evenOdd));
  return d;
}

SymbolDrawing checkmarkCircle() {
  SymbolDrawing d{{100, 100}, {}};
  d.parts.push_back(stroke(circle(50, 50, 44), 8));
  d.parts.push_back(stroke(polyline({{30, 51}, {44, 65}, {70, 36}})));
  return d;
}

SymbolDrawing sunMax() {
  SymbolDrawing d{{110, 110}, {}};
  d.parts.push_back(stroke(circle(55, 55, 19), 8));
  // Eight rays, 45 degrees apart, run from 32 to 46 units off the centre. The first goes from (87,
  // 55) to (101, 55), clear of the disc, whose stroke ends at 19 + 4 = 23.
  for (int i = 0; i < 8; ++i) {
    const double angle = i * M_PI / 4;
    const double c = std::cos(angle), s = std::sin(angle);
    d.parts.push_back(
        stroke(polyline({{55 + 32 * c, 55 + 32 * s}, {55 + 46 * c, 55 + 46 * s}}), 8));
  }
  return d;
}

// The two directions mirror each other about x = 30, the middle of the box.
SymbolDrawing chevron(bool left) {
  SymbolDrawing d{{60, 100}, {}};
  if (left) {
    d.parts.push_back(stroke(polyline({{42, 14}, {18, 50}, {42, 86}}), 11));
  } else {
    d.parts.push_back(stroke(polyline({{18, 14}, {42, 50}, {18, 86}}), 11));
  }
  return d;
}

SymbolDrawing plus() {
  SymbolDrawing d{{100, 100}, {}};
  d.parts.push_back(stroke(polyline({{50, 12}, {50, 88}}), 10));
  d.parts.push_back(stroke(polyline({{12, 50}, {88, 50}}), 10));
  return d;
}

SymbolDrawing timer() {
  // The box is taller than 100 because the ring's stroke reaches down to 58 + 40 + 4 = 102.
  SymbolDrawing d{{100, 104}, {}};
  d.parts.push_back(stroke(circle(50, 58, 40), 8));
  // The button ends at y = 16, inside the ring's stroke, which starts at 14, so the two join.
  d.parts.push_back(stroke(polyline({{50, 6}, {50, 16}}), 8));
  d.parts.push_back(stroke(polyline({{50, 58}, {66, 40}}), 8));
  d.parts.push_back(fill(circle(50, 58, 7)));
  return d;
}

SymbolDrawing playFill() {
  SymbolDrawing d{{80, 100}, {}};
  Path path;
  path.move({16, 16});
  path.addCurve({26, 10}, {16, 10}, {21, 7});
  path.addLine({72, 43});
  // The tip bulges only to x = 76.5, not to its control points at 78, and so stays within the 80
  // unit box.
  path.addCurve({72, 57}, {78, 47}, {78, 53});
  path.addLine({26, 90});
  path.addCurve({16, 84}, {21, 93}, {16, 90});
  path.closeSubpath();
  d.parts.push_back(fill(std::move(path)));
  return d;
}

SymbolDrawing stopFill() {
  SymbolDrawing d{{90, 100}, {}};
  d.parts.push_back(fill(Path::roundedRectangle({8, 13, 74, 74}, 14, CornerStyle::continuous)));
  return d;
}

SymbolDrawing arrowUpForwardApp() {
  SymbolDrawing d{{100, 100}, {}};
  // A rounded square open at its top-trailing corner, where the arrow leaves.
  Path frame;
  // The frame is left unclosed: closing it would stroke a diagonal from (88, 52) back to (48, 12),
  // across the arrow.
  frame.move({48, 12});
  frame.addLine({28, 12});
  frame.addCurve({10, 30}, {18, 12}, {10, 20});
  frame.addLine({10, 72});
  frame.addCurve({28, 90}, {10, 82}, {18, 90});
  frame.addLine({70, 90});
  frame.addCurve({88, 72}, {80, 90}, {88, 82});
  frame.addLine({88, 52});
  d.parts.push_back(stroke(std::move(frame), 8));
  d.parts.push_back(stroke(polyline({{42, 58}, {86, 14}}), 8));
  d.parts.push_back(stroke(polyline({{60, 12}, {88, 12}, {88, 40}}), 8));
  return d;
}

// This drawing is kept out of the catalogue, so isKnownSymbol stays false for names that fall back
// to it.
SymbolDrawing unknown() {
  SymbolDrawing d{{100, 100}, {}};
  d.parts.push_back(stroke(Path::roundedRectangle({10, 10, 80, 80}, 12), 6));
  return d;
}

const std::map<std::string, SymbolDrawing, std::less<>>& catalogue() {
  // The std::less<> comparator lets find and contains take a string_view without building a
  // string. The map is const, so references into it stay valid.
  static const std::map<std::string, SymbolDrawing, std::less<>> drawings{
      {"checklist", checklist()},
      {"lock.fill", lockFill()},
      {"calendar", calendar()},
      {"plus.circle.fill", plusCircleFill()},
      {"checkmark.circle", checkmarkCircle()},
      {"sun.max", sunMax()},
      {"chevron.left", chevron(true)},
      {"chevron.right", chevron(false)},
      {"plus", plus()},
      {"timer", timer()},
      {"play.fill", playFill()},
      {"stop.fill", stopFill()},
      {"arrow.up.forward.app", arrowUpForwardApp()},
  };
  return drawings;
}

const SymbolDrawing& drawing(std::string_view name) {
  // Static because the function returns a reference to it.
  static const SymbolDrawing fallback = unknown();
  const auto& drawings = catalogue();
  const auto found = drawings.find(name);
  return found == drawings.end() ? fallback : found->second;
}

double weightFactor(FontWeight weight) {
  // With no default label, a compiler can warn about a weight that has no case. A value outside
  // the enum counts as regular.
  switch (weight) {
    case FontWeight::ultraLight:
      return 0.5;
    case FontWeight::thin:
      return 0.65;
    case FontWeight::light:
      return 0.8;
    case FontWeight::regular:
      return 1;
    case FontWeight::medium:
      return 1.12;
    case FontWeight::semibold:
      return 1.25;
    case FontWeight::bold:
      return 1.4;
    case FontWeight::heavy:
      return 1.6;
    case FontWeight::black:
      return 1.8;
  }
  return 1;
}

}  // namespace

bool isKnownSymbol(std::string_view name) {
  return catalogue().contains(name);
}

Size symbolSize(std::string_view name, const Font& font) {
  const Size box = drawing(name).box;
  // At 20 points a unit is 0.2 points, so the 120 by 100 checklist measures 24 by 20.
  const double unit = font.size / 100;
  return {clampLength(box.width * unit), clampLength(box.height * unit)};
}

std::vector<SymbolPart> symbolParts(std::string_view name, const Font& font, const Rect& rect) {
  const SymbolDrawing& symbol = drawing(name);
  std::vector<SymbolPart> parts;
  // Guards the divisions below: a box without area yields no parts.
  if (symbol.box.width <= 0 || symbol.box.height <= 0) return parts;
  const double sx = rect.width / symbol.box.width;
  const double sy = rect.height / symbol.box.height;
  // Scaling comes before moving; the other way round, the rectangle's origin would be scaled too.
  const auto transform =
      AffineTransform::scale(sx, sy).concatenating(AffineTransform::translation(rect.x, rect.y));
  // Paths stretch with each axis, but a line has one width, so it follows the smaller scale. The
  // checklist in a 48 by 20 rectangle has scales 0.4 and 0.2: its strokes are 9 * 0.2 = 1.8 wide,
  // or 2.52 in bold.
  const double strokeScale = std::min(sx, sy) * weightFactor(font.weight);
  for (const auto& part : symbol.parts) {
    parts.push_back(
        {part.path.applying(transform), part.stroke, part.fillRule, part.lineWidth * strokeScale});
  }
  return parts;
}

}  // namespace platform::ui
