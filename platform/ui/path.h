#pragma once

#include <vector>

#include "platform/ui/geometry.h"

namespace platform::ui {

enum class FillRule { nonZero, evenOdd };
enum class CornerStyle { circular, continuous };

// A vector outline of lines and cubic curves. Points that are not finite are
// dropped as they are added, so a path never carries NaN or infinity.
class Path {
 public:
  struct Element {
    enum class Kind { move, line, curve, close };
    Kind kind = Kind::move;
    Point point;     // end point (unused for close)
    Point control1;  // curves only
    Point control2;
    friend bool operator==(const Element&, const Element&) = default;
  };

  Path() = default;
  static Path rectangle(const Rect& rect);
  // Corners of the given radius (at most half the shorter side). Continuous
  // corners start earlier and bend more gently than circular ones.
  static Path roundedRectangle(const Rect& rect, double cornerRadius,
                               CornerStyle style = CornerStyle::circular);
  static Path ellipse(const Rect& rect);
  static Path capsule(const Rect& rect, CornerStyle style = CornerStyle::circular);

  void move(Point to);
  void addLine(Point to);
  void addCurve(Point to, Point control1, Point control2);
  void closeSubpath();
  void addPath(const Path& other);

  Path applying(const AffineTransform& transform) const;
  // The smallest rectangle holding every point and control point.
  Rect boundingRect() const;
  bool isEmpty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }

  friend bool operator==(const Path&, const Path&) = default;

 private:
  std::vector<Element> elements_;
};

}  // namespace platform::ui
