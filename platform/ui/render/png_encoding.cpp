#include "platform/ui/render/png_encoding.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::ui::png_encoding {
namespace {

// libpng's callbacks must not throw through its C code: a failed append is
// turned into a libpng error once the exception is caught.
void writeBytes(png_structp png, png_bytep bytes, png_size_t length) {
  bool failed = false;
  try {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(bytes), length);
  } catch (...) {
    failed = true;
  }
  if (failed) png_error(png, "out of memory");
}

void flushBytes(png_structp) {}

// Straight RGBA bytes of one row of premultiplied native-endian ARGB words.
// A first pass (which the compiler vectorises) reorders every pixel; only
// rows with translucent pixels (rare: the tile's corners) take the second.
void convertRow(const unsigned char* source, unsigned char* row, int width) {
  bool translucent = false;
  for (int x = 0; x < width; ++x) {
    std::uint32_t pixel;
    std::memcpy(&pixel, source + 4 * static_cast<std::size_t>(x), sizeof pixel);
    const std::uint32_t alpha = pixel >> 24;
    translucent |= alpha - 1 < 254;
    unsigned char* out = row + 4 * static_cast<std::size_t>(x);
    out[0] = static_cast<unsigned char>(pixel >> 16);
    out[1] = static_cast<unsigned char>(pixel >> 8);
    out[2] = static_cast<unsigned char>(pixel);
    out[3] = static_cast<unsigned char>(alpha);
  }
  if (!translucent) return;
  for (int x = 0; x < width; ++x) {
    unsigned char* out = row + 4 * static_cast<std::size_t>(x);
    const unsigned alpha = out[3];
    if (alpha == 0 || alpha == 255) continue;
    for (int channel = 0; channel < 3; ++channel) {
      out[channel] = static_cast<unsigned char>((out[channel] * 255u + alpha / 2) / alpha);
    }
  }
}

// libpng reports errors by longjmp to here; only plain data lives in this
// frame, so nothing is skipped that needs destroying.
bool write(std::string* output, const unsigned char* pixels, int width, int height, int stride,
           unsigned char* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, output, writeBytes, flushBytes);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Differences to the row above turn flat areas into runs of zeros, which
  // the fastest run-length deflate packs well (a tenth of the unfiltered
  // size on dark backgrounds, for a millisecond at the large size).
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    convertRow(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride), row, width);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<std::string> encode(const unsigned char* pixels, int width, int height, int stride) {
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < 4 * width) return std::nullopt;
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
  std::string output;
  output.reserve(64 * 1024);
  if (!write(&output, pixels, width, height, stride, row.data())) return std::nullopt;
  return output;
}

}  // namespace platform::ui::png_encoding
