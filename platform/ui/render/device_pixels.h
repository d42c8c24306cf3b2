#pragma once

// Where user-space rectangles land on the device's pixels, for the two
// places where a clip costs more than the drawing: a clip that is not
// pixel-aligned makes Cairo build a mask for everything drawn through it,
// and a group is as large as the clip around it. Cairo's type is only
// named here, never included.

#include <optional>

#include "platform/ui/geometry.h"

typedef struct _cairo cairo_t;  // NOLINT

namespace platform::ui::device_pixels {

// The smallest rectangle around the ones added to it (user space).
class Bounds {
 public:
  void add(const Rect& rect);
  void add(const Bounds& other);
  // Grown by `length` on every side.
  Bounds outset(double length) const;
  // Together with copies of itself moved by (dx +- spread, dy +- spread).
  Bounds withCopiesMoved(double dx, double dy, double spread) const;
  std::optional<Rect> rect() const { return rect_; }

 private:
  std::optional<Rect> rect_;
};

// Whether everything drawn inside `ink` lands on pixels that `frame` covers
// whole (allowing for glyphs placed at whole pixels), so that clipping to the
// frame would change no pixel. False when the current transform rotates or
// skews.
bool insideWholePixels(cairo_t* cr, const Rect& ink, const Rect& frame);

// The whole device pixels around `bounds` and one more on every side, under
// any transform, inside the clip (a device-space rectangle); none where
// that leaves nothing.
std::optional<Rect> wholePixelsAround(cairo_t* cr, const Rect& bounds);

// Clips to the whole pixels around `bounds` and one more on every side: a
// pixel-aligned clip, which cuts nothing drawn inside the bounds and costs no
// mask, and makes a group pushed next no larger than what it holds. Nothing
// when the current transform rotates or skews.
void clipAround(cairo_t* cr, const Rect& bounds);

}  // namespace platform::ui::device_pixels
