#pragma once

#include <optional>
#include <string>

namespace platform::ui::png_encoding {

// PNG bytes (8-bit RGBA) of a picture in Cairo's ARGB32 layout (native
// 32-bit words, premultiplied alpha). Tuned for speed: pictures are made on
// every request and are mostly flat colour, so every row is filtered as its
// difference to the row above and deflated at the fastest level that still
// finds repeats. Nothing on failure.
std::optional<std::string> encode(const unsigned char* pixels, int width, int height, int stride);

}  // namespace platform::ui::png_encoding
