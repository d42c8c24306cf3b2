/*
 * Decodes an in-memory PNG into a Cairo surface and returns single pixels as straight colours. The
 * constructor does all the decoding, so ok() must hold before at() or pixelAt() reads a pixel.
 */
#include "tests/ui/picture.h"

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace plenda::testing {

Picture::Picture(const std::string& png)
    : reader_{&png},
      surface_(cairo_image_surface_create_from_png_stream(
          [](void* closure, unsigned char* data, unsigned int length) {
            auto* reader = static_cast<Reader*>(closure);
            // The offset never passes the size, so this unsigned difference cannot wrap; a PNG cut
            // short becomes an error that ok() reports.
            if (reader->bytes->size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
            std::memcpy(data, reader->bytes->data() + reader->offset, length);
            reader->offset += length;
            return CAIRO_STATUS_SUCCESS;
          },
          &reader_)) {}

Picture::~Picture() {
  // Cairo returns a surface object even after a failed read, so this call is valid then too.
  cairo_surface_destroy(surface_);
}

bool Picture::ok() const {
  return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
}

int Picture::width() const {
  return cairo_image_surface_get_width(surface_);
}

int Picture::height() const {
  return cairo_image_surface_get_height(surface_);
}

Pixel Picture::at(int x, int y) const {
  const unsigned char* row =
      cairo_image_surface_get_data(surface_) +
      static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_);
  std::uint32_t pixel;
  std::memcpy(&pixel, row + 4 * static_cast<std::ptrdiff_t>(x), sizeof pixel);
  const int alpha = static_cast<int>(pixel >> 24);
  const auto straight = [alpha](std::uint32_t channel) {
    // Undoes the premultiplication, rounding down: red 0x40 at alpha 0x80 gives 64 * 255 / 128 =
    // 127.
    return alpha == 0 ? 0 : static_cast<int>((channel & 0xff) * 255 / alpha);
  };
  return {straight(pixel >> 16), straight(pixel >> 8), straight(pixel), alpha};
}

Pixel pixelAt(const Picture& picture, platform::ui::Point point) {
  return picture.at(static_cast<int>(point.x * platform::ui::kPictureScale),
                    static_cast<int>(point.y * platform::ui::kPictureScale));
}

bool isGrey(const Pixel& pixel) {
  // Red and blue may differ by 2, since only neighbouring channels are compared.
  return std::abs(pixel[0] - pixel[1]) <= 1 && std::abs(pixel[1] - pixel[2]) <= 1;
}

}  // namespace plenda::testing
