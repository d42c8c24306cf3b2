/*
 * Turns an outline function into a view that fills or strokes it. A Shape keeps its name and
 * function beside a filled node that has no color of its own; fill, stroke and strokeBorder build
 * a new node from that pair and leave the shape unchanged. The outline function runs on placement,
 * when the rectangle is known, and measuring does without it.
 */
#include "platform/ui/shape.h"

#include <algorithm>

#include "platform/ui/redaction.h"

namespace platform::ui {
namespace {

constexpr double kIdealShapeLength = 10;

class ShapeNode final : public ViewNode {
 public:
  ShapeNode(std::string name, Shape::PathInRect path, std::optional<Color> color,
            ShapeContent::Mode mode, FillRule rule, double lineWidth, bool inside)
      : name_(std::move(name)),
        path_(std::move(path)),
        color_(color),
        mode_(mode),
        rule_(rule),
        lineWidth_(clampLength(lineWidth)),
        inside_(inside) {}

  Answer measure(const ProposedSize& proposal, const LayoutContext&) const override {
    // A length left unspecified becomes 10, so a width of 50 with no height measures 50 by 10. The
    // size varies with the proposal, so the answer holds for this one alone.
    return Answer::only(
        proposal.clamped().replacingUnspecified({kIdealShapeLength, kIdealShapeLength}), proposal);
  }

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    LayoutNode node;
    node.kind = NodeKind::shape;
    node.frame = bounds;
    // Half of a stroke falls outside its outline. With a line width of 4, a 100 by 50 frame is
    // inset by 2 on each side to 96 by 46, which keeps straight edges within the frame.
    const Rect outline = inside_ ? bounds.insetBy(lineWidth_ / 2, lineWidth_ / 2) : bounds;
    node.shape = ShapeContent{name_, path_ ? path_(outline) : Path(), mode_, rule_, lineWidth_};
    node.color = color_.value_or(context.env().resolvedForeground());
    redactContent(node, context.env());
    return node;
  }

 private:
  std::string name_;
  Shape::PathInRect path_;
  std::optional<Color> color_;
  ShapeContent::Mode mode_;
  FillRule rule_;
  double lineWidth_;
  bool inside_;
};

}  // namespace

// The base is built before the members, so the node has to copy name and path; moving them there
// would leave nothing for name_ and path_.
Shape::Shape(std::string name, PathInRect path)
    : View(std::make_shared<ShapeNode>(name, path, std::nullopt, ShapeContent::Mode::fill,
                                       FillRule::nonZero, 0, false)),
      name_(std::move(name)),
      path_(std::move(path)) {}

View Shape::fill(const Color& color, FillRule rule) const {
  return View(
      std::make_shared<ShapeNode>(name_, path_, color, ShapeContent::Mode::fill, rule, 0, false));
}

View Shape::stroke(const Color& color, double lineWidth) const {
  return View(std::make_shared<ShapeNode>(name_, path_, color, ShapeContent::Mode::stroke,
                                          FillRule::nonZero, lineWidth, false));
}

View Shape::strokeBorder(const Color& color, double lineWidth) const {
  return View(std::make_shared<ShapeNode>(name_, path_, color, ShapeContent::Mode::stroke,
                                          FillRule::nonZero, lineWidth, true));
}

Shape Rectangle() {
  return Shape("rectangle", [](const Rect& rect) { return Path::rectangle(rect); });
}

Shape Circle() {
  return Shape("circle", [](const Rect& rect) {
    // A 40 by 20 rectangle at the origin gives d = 20 and a circle whose box starts at x 10, y 0.
    const double d = std::min(rect.width, rect.height);
    return Path::ellipse({rect.midX() - d / 2, rect.midY() - d / 2, d, d});
  });
}

Shape Ellipse() {
  return Shape("ellipse", [](const Rect& rect) { return Path::ellipse(rect); });
}

Shape Capsule(CornerStyle style) {
  return Shape("capsule", [style](const Rect& rect) { return Path::capsule(rect, style); });
}

Shape RoundedRectangle(double cornerRadius, CornerStyle style) {
  const double radius = clampLength(cornerRadius);
  return Shape("roundedRectangle", [radius, style](const Rect& rect) {
    return Path::roundedRectangle(rect, radius, style);
  });
}

Shape::PathInRect pathMappedFromDesign(Path design, Size designSize) {
  return [design = std::move(design), designSize](const Rect& rect) {
    // Guards the divisions below: a design box without area has no usable scale and yields an
    // empty path.
    if (designSize.width <= 0 || designSize.height <= 0) return Path();
    const auto transform =
        AffineTransform::scale(rect.width / designSize.width, rect.height / designSize.height)
            .concatenating(AffineTransform::translation(rect.x, rect.y));
    return design.applying(transform);
  };
}

}  // namespace platform::ui
