#include "platform/ui/render/device_pixels.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::ui::device_pixels {
namespace {

// How far drawing can land from where it was asked for: glyphs are placed
// at the nearest whole pixel (half a pixel off at most), outlines are
// rasterised in 64ths of a pixel; a little more for rounding on the way.
constexpr double kPlacementSlack = 0.5 + 1.0 / 16;
// Pixels kept around a group's content: more than it can need.
constexpr double kSparePixels = 1;

struct Box {
  double minX, minY, maxX, maxY;
};

// The device box of a user rectangle, if the transform keeps axes straight.
std::optional<Box> deviceBox(cairo_t* cr, const Rect& rect) {
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  if (matrix.xy != 0 || matrix.yx != 0) return std::nullopt;
  double x0 = rect.minX(), y0 = rect.minY(), x1 = rect.maxX(), y1 = rect.maxY();
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  const Box box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
  if (!std::isfinite(box.minX) || !std::isfinite(box.minY) || !std::isfinite(box.maxX) ||
      !std::isfinite(box.maxY))
    return std::nullopt;
  return box;
}

// The device box around a user rectangle, whatever the transform.
std::optional<Box> deviceBoxAround(cairo_t* cr, const Rect& rect) {
  Box box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (Point corner : {Point{rect.minX(), rect.minY()}, Point{rect.maxX(), rect.minY()},
                       Point{rect.minX(), rect.maxY()}, Point{rect.maxX(), rect.maxY()}}) {
    cairo_user_to_device(cr, &corner.x, &corner.y);
    if (!std::isfinite(corner.x) || !std::isfinite(corner.y)) return std::nullopt;
    box = {std::min(box.minX, corner.x), std::min(box.minY, corner.y), std::max(box.maxX, corner.x),
           std::max(box.maxY, corner.y)};
  }
  return box;
}

}  // namespace

void Bounds::add(const Rect& rect) {
  if (!rect_) {
    rect_ = rect;
    return;
  }
  const double minX = std::min(rect_->minX(), rect.minX());
  const double minY = std::min(rect_->minY(), rect.minY());
  const double maxX = std::max(rect_->maxX(), rect.maxX());
  const double maxY = std::max(rect_->maxY(), rect.maxY());
  rect_ = Rect{minX, minY, maxX - minX, maxY - minY};
}

void Bounds::add(const Bounds& other) {
  if (other.rect_) add(*other.rect_);
}

Bounds Bounds::outset(double length) const {
  Bounds grown;
  if (rect_) {
    grown.rect_ = Rect{rect_->x - length, rect_->y - length, rect_->width + 2 * length,
                       rect_->height + 2 * length};
  }
  return grown;
}

Bounds Bounds::withCopiesMoved(double dx, double dy, double spread) const {
  Bounds moved = *this;
  if (!rect_) return moved;
  const double s = std::abs(spread);
  moved.add(
      Rect{rect_->x + dx - s, rect_->y + dy - s, rect_->width + 2 * s, rect_->height + 2 * s});
  return moved;
}

bool insideWholePixels(cairo_t* cr, const Rect& ink, const Rect& frame) {
  const auto inked = deviceBox(cr, ink);
  const auto framed = deviceBox(cr, frame);
  if (!inked || !framed) return false;
  return inked->minX - kPlacementSlack >= std::ceil(framed->minX) &&
         inked->minY - kPlacementSlack >= std::ceil(framed->minY) &&
         inked->maxX + kPlacementSlack <= std::floor(framed->maxX) &&
         inked->maxY + kPlacementSlack <= std::floor(framed->maxY);
}

std::optional<Rect> wholePixelsAround(cairo_t* cr, const Rect& bounds) {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  cairo_clip_extents(cr, &left, &top, &right, &bottom);
  const auto box = deviceBoxAround(cr, bounds);
  const auto clip = deviceBoxAround(cr, Rect{left, top, right - left, bottom - top});
  if (!box || !clip) return std::nullopt;
  const double minX = std::max(std::floor(box->minX - kSparePixels), std::floor(clip->minX));
  const double minY = std::max(std::floor(box->minY - kSparePixels), std::floor(clip->minY));
  const double maxX = std::min(std::ceil(box->maxX + kSparePixels), std::ceil(clip->maxX));
  const double maxY = std::min(std::ceil(box->maxY + kSparePixels), std::ceil(clip->maxY));
  if (maxX <= minX || maxY <= minY) return std::nullopt;
  return Rect{minX, minY, maxX - minX, maxY - minY};
}

void clipAround(cairo_t* cr, const Rect& bounds) {
  const auto box = deviceBox(cr, bounds);
  if (!box) return;
  const double minX = std::floor(box->minX - kSparePixels);
  const double minY = std::floor(box->minY - kSparePixels);
  const double maxX = std::ceil(box->maxX + kSparePixels);
  const double maxY = std::ceil(box->maxY + kSparePixels);
  // In device units, so that the clip's edges fall on pixel edges exactly.
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, minX, minY, maxX - minX, maxY - minY);
  cairo_clip(cr);
  cairo_set_matrix(cr, &matrix);
}

}  // namespace platform::ui::device_pixels
