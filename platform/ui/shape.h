#pragma once

#include <functional>
#include <string>

#include "platform/ui/color.h"
#include "platform/ui/path.h"
#include "platform/ui/view.h"

namespace platform::ui {

// A shape fills what it is offered. Used as a view it is filled with the
// inherited foreground; fill, stroke and strokeBorder choose otherwise.
class Shape : public View {
 public:
  using PathInRect = std::function<Path(const Rect&)>;

  // A custom shape: `path` gives its outline for the rectangle it is placed in.
  Shape(std::string name, PathInRect path);

  View fill(const Color& color, FillRule rule = FillRule::nonZero) const;
  // A line centred on the outline.
  View stroke(const Color& color, double lineWidth = 1) const;
  // A line drawn inside the outline: the outline of the rectangle inset by
  // half the line width.
  View strokeBorder(const Color& color, double lineWidth = 1) const;

  const std::string& name() const { return name_; }
  const PathInRect& path() const { return path_; }

 private:
  std::string name_;
  PathInRect path_;
};

Shape Rectangle();
// A circle of the shorter side's diameter, centred.
Shape Circle();
Shape Ellipse();
Shape Capsule(CornerStyle style = CornerStyle::circular);
Shape RoundedRectangle(double cornerRadius, CornerStyle style = CornerStyle::circular);

// Outlines given in a design box of `designSize`, mapped onto the rectangle
// the shape is placed in (x scaled by width / design width, y by height /
// design height, then moved to the rectangle's origin).
Shape::PathInRect pathMappedFromDesign(Path design, Size designSize);

}  // namespace platform::ui
