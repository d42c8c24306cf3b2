// The PNG encoder read back by libpng, which checks the chunks' CRCs and the
// zlib stream's checksum: the straight colours of premultiplied pixels, rows
// of every width (whole vectors of four pixels and the pixels after them),
// pictures that deflate cannot shrink, and arguments that make no picture.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/render/png_encoding.h"

namespace {

namespace png_encoding = platform::ui::png_encoding;

using Straight = std::array<int, 4>;  // red, green, blue, alpha

// A picture in Cairo's layout: premultiplied native ARGB words, rows `stride`
// bytes apart (the bytes past a row's end hold rubbish that must not show).
struct Premultiplied {
  int width;
  int height;
  int stride;
  std::vector<unsigned char> bytes;

  Premultiplied(int w, int h, int padding = 0)
      : width(w),
        height(h),
        stride(4 * w + padding),
        bytes(static_cast<std::size_t>(stride) * h, 0xab) {}

  void set(int x, int y, std::uint32_t argb) {
    std::memcpy(
        bytes.data() + static_cast<std::size_t>(y) * stride + 4 * static_cast<std::size_t>(x),
        &argb, sizeof argb);
  }
  std::optional<std::string> encode() const {
    return png_encoding::encode(bytes.data(), width, height, stride);
  }
};

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
  Straight at(int x, int y) const {
    const unsigned char* p = rgba.data() + 4 * (static_cast<std::size_t>(y) * width + x);
    return {p[0], p[1], p[2], p[3]};
  }
};

// Decodes with libpng; fails the test when libpng finds any fault.
Decoded decode(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Decoded decoded;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    ADD_FAILURE() << "not a PNG: " << image.message;
    return decoded;
  }
  image.format = PNG_FORMAT_RGBA;
  decoded.width = static_cast<int>(image.width);
  decoded.height = static_cast<int>(image.height);
  decoded.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) {
    ADD_FAILURE() << "broken PNG: " << image.message;
  }
  png_image_free(&image);
  return decoded;
}

std::uint32_t word(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
         static_cast<unsigned char>(bytes[at + 3]);
}

TEST(PngEncoding, WritesStraightColoursOfEveryPixelAtEveryWidth) {
  struct Pixel {
    std::uint32_t premultiplied;
    Straight straight;
  };
  // Opaque, clear, and translucent pixels whose colour is divided back out.
  const std::array<Pixel, 5> pixels{{{0xff102030, {0x10, 0x20, 0x30, 255}},
                                     {0x00000000, {0, 0, 0, 0}},
                                     {0x80400000, {0x80, 0, 0, 0x80}},
                                     {0x33333333, {255, 255, 255, 0x33}},
                                     {0xfe7f00fe, {0x80, 0, 0xff, 0xfe}}}};
  // Widths below, at and past a vector of four pixels, and a translucent
  // pixel only in the part of a row after its last whole vector.
  for (const int width : {1, 3, 4, 5, 8, 13}) {
    SCOPED_TRACE(width);
    Premultiplied picture(width, 4, 12);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Row 1 repeats row 0 (its filtered bytes are all zeros).
        const int row = y == 1 ? 0 : y;
        picture.set(x, y, pixels[static_cast<std::size_t>(x + row) % pixels.size()].premultiplied);
      }
    }
    if (width == 5) picture.set(4, 3, 0x80400000);
    const auto png = picture.encode();
    ASSERT_TRUE(png);
    const Decoded decoded = decode(*png);
    ASSERT_EQ(decoded.width, width);
    ASSERT_EQ(decoded.height, 4);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < width; ++x) {
        const int row = y == 1 ? 0 : y;
        Straight expected = pixels[static_cast<std::size_t>(x + row) % pixels.size()].straight;
        if (width == 5 && x == 4 && y == 3) expected = {0x80, 0, 0, 0x80};
        EXPECT_EQ(decoded.at(x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST(PngEncoding, ChunksAreHeaderDataAndEnd) {
  Premultiplied picture(340, 2);
  const auto png = picture.encode();
  ASSERT_TRUE(png);
  ASSERT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(word(*png, 8), 13u);
  EXPECT_EQ(png->substr(12, 4), "IHDR");
  EXPECT_EQ(word(*png, 16), 340u);
  EXPECT_EQ(word(*png, 20), 2u);
  EXPECT_EQ(png->substr(24, 5), std::string("\x08\x06\x00\x00\x00", 5));
  EXPECT_EQ(png->substr(37, 4), "IDAT");
  EXPECT_EQ(png->substr(png->size() - 12), std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
}

TEST(PngEncoding, NoiseThatDoesNotShrinkStaysWhole) {
  // Random pixels of every opacity: deflate cannot shrink them, so its
  // output outgrows the room first given to it several times over.
  Premultiplied picture(700, 300, 4);
  std::vector<Straight> expected;
  std::mt19937 random(7);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t alpha = random() % 256;
      std::uint32_t argb = alpha << 24;
      Straight straight{0, 0, 0, static_cast<int>(alpha)};
      for (int channel = 0; channel < 3; ++channel) {
        const std::uint32_t value = random() % (alpha + 1);
        argb |= value << (16 - 8 * channel);
        if (alpha > 0) straight[channel] = static_cast<int>(std::lround(value * 255.0 / alpha));
      }
      picture.set(x, y, argb);
      expected.push_back(straight);
    }
  }
  const auto png = picture.encode();
  ASSERT_TRUE(png);
  EXPECT_GT(png->size(), 700u * 300u * 4u);
  const Decoded decoded = decode(*png);
  ASSERT_EQ(decoded.rgba.size(), 700u * 300u * 4u);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      ASSERT_EQ(decoded.at(x, y), expected[static_cast<std::size_t>(y * picture.width + x)])
          << x << "," << y;
    }
  }
}

TEST(PngEncoding, RefusesWhatIsNoPicture) {
  const std::vector<unsigned char> pixels(64, 0);
  EXPECT_FALSE(png_encoding::encode(nullptr, 2, 2, 8));
  EXPECT_FALSE(png_encoding::encode(pixels.data(), 0, 2, 8));
  EXPECT_FALSE(png_encoding::encode(pixels.data(), 2, 0, 8));
  EXPECT_FALSE(png_encoding::encode(pixels.data(), 2, -1, 8));
  EXPECT_FALSE(png_encoding::encode(pixels.data(), 2, 2, 7));
  EXPECT_TRUE(png_encoding::encode(pixels.data(), 2, 2, 8));
}

}  // namespace
