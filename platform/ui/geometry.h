#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace platform::ui {

// Lengths are points. Layout never lets a length become NaN, negative or
// larger than kMaxLength once it is placed; infinity is only a proposal
// ("as much as you like") and a maximum size while measuring.
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();
inline constexpr double kMaxLength = 100000;

// NaN and negative lengths become 0, infinity and huge lengths kMaxLength.
// Inline, as layout clamps every offer it makes.
inline double clampLength(double length) {
  if (std::isnan(length) || length <= 0) return 0;
  return std::min(length, kMaxLength);
}
// As clampLength, but infinity stays infinity (a proposal or maximum).
inline double clampProposal(double length) {
  if (length == kInfinity) return kInfinity;
  return clampLength(length);
}
// A coordinate: NaN becomes 0, anything else is kept within +-kMaxLength.
double clampCoordinate(double value);

enum class Axis { horizontal, vertical };

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  double along(Axis axis) const { return axis == Axis::horizontal ? width : height; }
  double across(Axis axis) const { return axis == Axis::horizontal ? height : width; }
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  Point origin() const { return {x, y}; }
  Size size() const { return {width, height}; }
  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }
  // Half-open on the far edges, so neighbouring cells never both contain a point.
  bool contains(Point p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  Rect insetBy(double dx, double dy) const;
  Rect intersection(const Rect& other) const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Insets per edge; leading is the left edge (left-to-right layout only).
struct EdgeInsets {
  double top = 0;
  double leading = 0;
  double bottom = 0;
  double trailing = 0;
  static EdgeInsets all(double length) { return {length, length, length, length}; }
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// A parent's offer to a child: an absent dimension asks for the child's ideal
// size, infinity for its largest, 0 for its smallest.
struct ProposedSize {
  std::optional<double> width;
  std::optional<double> height;

  static ProposedSize unspecified() { return {}; }
  static ProposedSize zero() { return {0.0, 0.0}; }
  static ProposedSize infinite() { return {kInfinity, kInfinity}; }
  static ProposedSize of(Size size) { return {size.width, size.height}; }

  std::optional<double> along(Axis axis) const { return axis == Axis::horizontal ? width : height; }
  std::optional<double> across(Axis axis) const {
    return axis == Axis::horizontal ? height : width;
  }
  // Replaces absent dimensions by the given ones.
  Size replacingUnspecified(Size fallback) const {
    return {width.value_or(fallback.width), height.value_or(fallback.height)};
  }
  // NaN and negative offers become 0; infinity stays.
  ProposedSize clamped() const {
    ProposedSize result;
    if (width) result.width = clampProposal(*width);
    if (height) result.height = clampProposal(*height);
    return result;
  }
  friend bool operator==(const ProposedSize&, const ProposedSize&) = default;
};

// A size along an axis and across it, turned into width and height. Stacks
// turn every offer they make, so these stay inline.
inline Size makeSize(Axis axis, double along, double across) {
  return axis == Axis::horizontal ? Size{along, across} : Size{across, along};
}
inline ProposedSize makeProposal(Axis axis, std::optional<double> along,
                                 std::optional<double> across) {
  return axis == Axis::horizontal ? ProposedSize{along, across} : ProposedSize{across, along};
}

// Maps (x, y) to (a x + c y + tx, b x + d y + ty).
struct AffineTransform {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double tx = 0;
  double ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // This transform first, then `then`.
  AffineTransform concatenating(const AffineTransform& then) const;
  AffineTransform translatedBy(double x, double y) const;
  AffineTransform scaledBy(double sx, double sy) const;
  bool isFinite() const;
  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace platform::ui
