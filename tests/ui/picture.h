#pragma once

// A rendered PNG read back, for the few tests that look at pixels.

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/render/widget_renderer.h"

typedef struct _cairo_surface cairo_surface_t;  // NOLINT

namespace plenda::testing {

// Straight (not premultiplied) red, green, blue and alpha, 0 to 255.
using Pixel = std::array<int, 4>;

class Picture {
 public:
  explicit Picture(const std::string& png);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool ok() const;
  int width() const;
  int height() const;
  Pixel at(int x, int y) const;

 private:
  struct Reader {
    const std::string* bytes;
    std::size_t offset = 0;
  };

  // Read while the surface is made.
  Reader reader_;
  cairo_surface_t* surface_;
};

// Pixels of a rectangle in points, at the picture's scale.
template <typename Check>
void forEachPixel(const Picture& picture, const platform::ui::Rect& rect, Check check) {
  const double scale = platform::ui::kPictureScale;
  for (int y = static_cast<int>(std::ceil(rect.minY() * scale));
       y < static_cast<int>(std::floor(rect.maxY() * scale)); ++y) {
    for (int x = static_cast<int>(std::ceil(rect.minX() * scale));
         x < static_cast<int>(std::floor(rect.maxX() * scale)); ++x)
      check(picture.at(x, y));
  }
}

// The pixel under a point.
Pixel pixelAt(const Picture& picture, platform::ui::Point point);

bool isGrey(const Pixel& pixel);

}  // namespace plenda::testing
