/*
 * Builds the checkbox outlines from constant tables of steps in design units and scales them to
 * the rectangle they are drawn in. add() replays a table onto a path, and designPath() combines
 * the outer square with the inner square or the check mark as a second subpath. path() maps the
 * result at once, while shape() hands over the mapping under a name of its own for each part.
 */
#include "widgets/lists/list_completion_shape.h"

#include <span>

namespace plenda {

namespace ui = platform::ui;

namespace {

// One step of an outline: a move, a line or a cubic curve to `to` (curves
// through the two controls), or the close of the subpath.
struct Step {
  // Only a curve reads the control points, and a close reads no point at all.
  enum class Kind { move, line, curve, close } kind;
  ui::Point to{};
  ui::Point control1{};
  ui::Point control2{};
};

constexpr Step move(double x, double y) {
  return {Step::Kind::move, {x, y}};
}
constexpr Step line(double x, double y) {
  return {Step::Kind::line, {x, y}};
}
// The end point comes first and the controls after it, the same order as Path::addCurve takes
// them.
constexpr Step curve(ui::Point to, ui::Point control1, ui::Point control2) {
  return {Step::Kind::curve, to, control1, control2};
}
constexpr Step close() {
  return {Step::Kind::close};
}

// The outer rounded square: x 0 to 448, y 32 to 480, corner radius 64.
constexpr Step kOuterSquare[] = {
    move(64, 32),   curve({0, 96}, {28.7, 32}, {0, 60.7}),
    line(0, 416),   curve({64, 480}, {0, 451.3}, {28.7, 480}),
    line(384, 480), curve({448, 416}, {419.3, 480}, {448, 451.3}),
    line(448, 96),  curve({384, 32}, {448, 60.7}, {419.3, 32}),
    line(64, 32),   close(),
};

// The inside of the ring: x 48 to 400, y 80 to 432, corner radius 16.
constexpr Step kInnerSquare[] = {
    move(384, 80),  curve({400, 96}, {392.8, 80}, {400, 87.2}),
    line(400, 416), curve({384, 432}, {400, 424.8}, {392.8, 432}),
    line(64, 432),  curve({48, 416}, {55.2, 432}, {48, 424.8}),
    line(48, 96),   curve({64, 80}, {48, 87.2}, {55.2, 80}),
    line(384, 80),  close(),
};

// The check mark, a stroke-shaped outline with rounded ends.
constexpr Step kCheckMark[] = {
    move(337, 209),
    line(209, 337),
    curve({175.1, 337}, {199.6, 346.4}, {184.4, 346.4}),
    line(111.1, 273),
    curve({111.1, 239.1}, {101.7, 263.6}, {101.7, 248.4}),
    curve({145, 239.1}, {120.5, 229.8}, {135.7, 229.7}),
    line(192, 286.1),
    line(303, 175),
    curve({336.9, 175}, {312.4, 165.6}, {327.6, 165.6}),
    curve({336.9, 208.9}, {346.2, 184.4}, {346.3, 199.6}),
    close(),
};

// Appends to what the path already holds, which lets two outlines share one path. Each table has
// to start with a move and end with a close to stay a separate subpath.
void add(ui::Path& path, std::span<const Step> steps) {
  for (const auto& step : steps) {
    switch (step.kind) {
      case Step::Kind::move:
        path.move(step.to);
        break;
      case Step::Kind::line:
        path.addLine(step.to);
        break;
      case Step::Kind::curve:
        path.addCurve(step.to, step.control1, step.control2);
        break;
      case Step::Kind::close:
        path.closeSubpath();
        break;
    }
  }
}

const char* shapeName(ListCompletionShape::Part part) {
  switch (part) {
    case ListCompletionShape::Part::unchecked:
      return "listCompletion.unchecked";
    case ListCompletionShape::Part::checked:
      return "listCompletion.checked";
    case ListCompletionShape::Part::outer:
      break;
  }
  return "listCompletion.outer";
}

}  // namespace

ui::Path ListCompletionShape::designPath() const {
  // Each outline is built once; rows copy it.
  static const auto build = [](Part shown) {
    ui::Path path;
    add(path, kOuterSquare);
    // The second subpath lies inside the square, so the even-odd rule counts two crossings there
    // and leaves it empty.
    if (shown == Part::unchecked) add(path, kInnerSquare);
    if (shown == Part::checked) add(path, kCheckMark);
    return path;
  };
  // The first call builds all three whichever part it asks for; later calls only choose among
  // them.
  static const ui::Path outer = build(Part::outer);
  static const ui::Path unchecked = build(Part::unchecked);
  static const ui::Path checked = build(Part::checked);
  switch (part) {
    case Part::unchecked:
      return unchecked;
    case Part::checked:
      return checked;
    case Part::outer:
      break;
  }
  return outer;
}

// In a rectangle of 15.75 by 18 both scales are 0.03515625, so the ring's 48 units become about
// 1.69 points on every side.
ui::Path ListCompletionShape::path(const ui::Rect& rect) const {
  return ui::pathMappedFromDesign(designPath(), kDesignSize)(rect);
}

ui::Shape ListCompletionShape::shape() const {
  return ui::Shape(shapeName(part), ui::pathMappedFromDesign(designPath(), kDesignSize));
}

}  // namespace plenda
