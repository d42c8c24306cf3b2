/*
 * Does the arithmetic for rectangles and affine transforms, returning new values and leaving the
 * operands unchanged.
 */
#include "platform/ui/geometry.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

double clampCoordinate(double value) {
  if (std::isnan(value)) return 0;
  return std::clamp(value, -kMaxLength, kMaxLength);
}

Rect Rect::insetBy(double dx, double dy) const {
  // The origin moves by the full inset even when the size runs out: width 10 with dx 6 gives width
  // 0 at x + 6. Negative insets enlarge the rectangle.
  return {x + dx, y + dy, std::max(0.0, width - 2 * dx), std::max(0.0, height - 2 * dy)};
}

Rect Rect::intersection(const Rect& other) const {
  const double left = std::max(x, other.x);
  const double top = std::max(y, other.y);
  const double right = std::min(maxX(), other.maxX());
  const double bottom = std::min(maxY(), other.maxY());
  // Rectangles that merely touch also count as empty.
  if (right <= left || bottom <= top) return {left, top, 0, 0};
  return {left, top, right - left, bottom - top};
}

AffineTransform AffineTransform::concatenating(const AffineTransform& then) const {
  return {a * then.a + b * then.c,
          a * then.b + b * then.d,
          c * then.a + d * then.c,
          c * then.b + d * then.d,
          tx * then.a + ty * then.c + then.tx,
          tx * then.b + ty * then.d + then.ty};
}

AffineTransform AffineTransform::translatedBy(double x, double y) const {
  // The new step acts on points before the existing transform: after a scale by 2, translatedBy(5,
  // 0) moves the result by 10.
  return translation(x, y).concatenating(*this);
}

AffineTransform AffineTransform::scaledBy(double sx, double sy) const {
  return scale(sx, sy).concatenating(*this);
}

bool AffineTransform::isFinite() const {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
         std::isfinite(tx) && std::isfinite(ty);
}

}  // namespace platform::ui
