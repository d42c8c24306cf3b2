#pragma once

#include <optional>
#include <string>

namespace platform::ui::png_encoding {

// PNG bytes (8-bit RGBA) of a picture in Cairo's ARGB32 layout (native
// 32-bit words, premultiplied alpha). Tuned for speed over size: pictures
// are made on every request and are mostly flat colour. Nothing on failure.
std::optional<std::string> encode(const unsigned char* pixels, int width, int height, int stride);

}  // namespace platform::ui::png_encoding
