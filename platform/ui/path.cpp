/*
 * Builds outlines as a flat list of move, line, curve and close elements, to be replayed in order.
 * The shape factories reduce each outline to calls on the appending methods, which let only finite
 * points in, and transforming rebuilds a path through those same methods. Rounded rectangles and
 * capsules share one corner calculation, which limits the radius to what the rectangle can hold.
 */
#include "platform/ui/path.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {
namespace {

bool finite(Point p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// Cubic approximation of a quarter circle.
constexpr double kCircleControl = 0.5522847498;
// A continuous corner starts this many radii before the corner and its
// control points sit this many radii from it: one cubic per corner whose
// middle lies where a circular corner's would, but which leaves the straight
// edge with less curvature.
constexpr double kContinuousExtent = 1.528;
constexpr double kContinuousControl = 0.272;

struct CornerShape {
  double extent;   // distance from the corner where the curve starts
  double control;  // distance from the corner of both control points
};

CornerShape cornerShape(const Rect& rect, double radius, CornerStyle style) {
  const double half = std::min(rect.width, rect.height) / 2;
  // NaN would pass through the clamp unchanged, so it is turned into 0, a square corner, first.
  radius = std::clamp(std::isnan(radius) ? 0.0 : radius, 0.0, half);
  // The control points lie kCircleControl radii in from the curve's ends: radius 10 puts them
  // about 4.48 from the corner.
  if (style == CornerStyle::circular) return {radius, radius * (1 - kCircleControl)};
  // Two curves may meet mid-side but not overlap, so a capped extent shrinks the control distance
  // in proportion. In a 100 by 40 rectangle, radius 10 gives 15.28 and 2.72; radius 16 would start
  // at 24.45, is held to 20, and its control distance drops from 4.35 to 3.56.
  const double extent = std::min(radius * kContinuousExtent, half);
  const double shrink = radius > 0 ? extent / (radius * kContinuousExtent) : 0;
  return {extent, radius * kContinuousControl * shrink};
}

}  // namespace

Path Path::rectangle(const Rect& rect) {
  Path path;
  path.move({rect.minX(), rect.minY()});
  path.addLine({rect.maxX(), rect.minY()});
  path.addLine({rect.maxX(), rect.maxY()});
  path.addLine({rect.minX(), rect.maxY()});
  path.closeSubpath();
  return path;
}

Path Path::roundedRectangle(const Rect& rect, double cornerRadius, CornerStyle style) {
  const auto [e, k] = cornerShape(rect, cornerRadius, style);
  // Square corners need no curves of zero length.
  if (e <= 0) return rectangle(rect);
  const double l = rect.minX(), t = rect.minY(), r = rect.maxX(), b = rect.maxY();
  Path path;
  path.move({l + e, t});
  path.addLine({r - e, t});
  path.addCurve({r, t + e}, {r - k, t}, {r, t + k});
  path.addLine({r, b - e});
  path.addCurve({r - e, b}, {r, b - k}, {r - k, b});
  path.addLine({l + e, b});
  path.addCurve({l, b - e}, {l + k, b}, {l, b - k});
  path.addLine({l, t + e});
  path.addCurve({l + e, t}, {l, t + k}, {l + k, t});
  path.closeSubpath();
  return path;
}

// Runs the same way round as the rectangles, so an ellipse added inside one fills solid under the
// non-zero rule and leaves a hole under even-odd.
Path Path::ellipse(const Rect& rect) {
  const double rx = rect.width / 2, ry = rect.height / 2;
  const double cx = rect.midX(), cy = rect.midY();
  const double kx = rx * kCircleControl, ky = ry * kCircleControl;
  Path path;
  path.move({cx + rx, cy});
  path.addCurve({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
  path.addCurve({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
  path.addCurve({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
  path.addCurve({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
  path.closeSubpath();
  return path;
}

Path Path::capsule(const Rect& rect, CornerStyle style) {
  // A capsule's ends are half circles whatever the style.
  (void)style;
  return roundedRectangle(rect, std::min(rect.width, rect.height) / 2, CornerStyle::circular);
}

void Path::move(Point to) {
  if (finite(to)) elements_.push_back({Element::Kind::move, to, {}, {}});
}

void Path::addLine(Point to) {
  if (finite(to)) elements_.push_back({Element::Kind::line, to, {}, {}});
}

void Path::addCurve(Point to, Point control1, Point control2) {
  // One bad control point drops the whole curve.
  if (finite(to) && finite(control1) && finite(control2)) {
    elements_.push_back({Element::Kind::curve, to, control1, control2});
  }
}

void Path::closeSubpath() {
  // Closing an empty or just closed path adds nothing, so repeated calls are harmless.
  if (!elements_.empty() && elements_.back().kind != Element::Kind::close) {
    elements_.push_back({Element::Kind::close, {}, {}, {}});
  }
}

void Path::addPath(const Path& other) {
  // These points passed the finite check when the other path took them in.
  elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

Path Path::applying(const AffineTransform& transform) const {
  Path path;
  if (!transform.isFinite()) return path;
  for (const auto& element : elements_) {
    switch (element.kind) {
      case Element::Kind::move:
        // Finite points can still overflow under a finite transform, so each goes through the
        // checked methods again.
        path.move(transform.apply(element.point));
        break;
      case Element::Kind::line:
        path.addLine(transform.apply(element.point));
        break;
      case Element::Kind::curve:
        path.addCurve(transform.apply(element.point), transform.apply(element.control1),
                      transform.apply(element.control2));
        break;
      case Element::Kind::close:
        path.closeSubpath();
        break;
    }
  }
  return path;
}

Rect Path::boundingRect() const {
  bool any = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  // The first point seeds the box, so a line from (50, 50) to (60, 70) gives 10 by 20 at (50, 50),
  // not a box stretched to the origin. With no points the result is all zeros.
  const auto include = [&](Point p) {
    if (!any) {
      minX = maxX = p.x;
      minY = maxY = p.y;
      any = true;
      return;
    }
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  };
  for (const auto& element : elements_) {
    // A close element's point is only a filler, not part of the outline.
    if (element.kind == Element::Kind::close) continue;
    include(element.point);
    if (element.kind == Element::Kind::curve) {
      include(element.control1);
      include(element.control2);
    }
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace platform::ui
