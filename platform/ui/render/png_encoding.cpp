#include "platform/ui/render/png_encoding.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace platform::ui::png_encoding {
namespace {

// The pixel reordering below reads Cairo's native 32-bit words as bytes.
static_assert(std::endian::native == std::endian::little, "pixels are reordered as little-endian");

// Four pixels (or sixteen bytes) at a time, with the compiler's portable
// vector types: plain loops are not vectorised at -O2.
using Words = std::uint32_t __attribute__((vector_size(16)));
using Lanes = std::int32_t __attribute__((vector_size(16)));  // what comparing Words gives
using Bytes = std::uint8_t __attribute__((vector_size(16)));

constexpr std::size_t kBytesPerPixel = 4;
constexpr unsigned char kFilterUp = 2;
// A chunk's length is a 31-bit number.
constexpr std::size_t kMaxChunkLength = 0x7fffffff;

template <typename Vector>
Vector load(const unsigned char* bytes) {
  Vector vector;
  std::memcpy(&vector, bytes, sizeof vector);
  return vector;
}

template <typename Vector>
void store(unsigned char* bytes, const Vector& vector) {
  std::memcpy(bytes, &vector, sizeof vector);
}

// RGBA bytes (as a little-endian word) of a native ARGB word.
std::uint32_t reorder(std::uint32_t pixel) {
  return (pixel & 0xff00ff00u) | ((pixel >> 16) & 0xffu) | ((pixel & 0xffu) << 16);
}

// Straight RGBA bytes of one row of premultiplied native-endian ARGB words.
// Every pixel is reordered; only rows with translucent pixels (rare: the
// tile's corners, antialiased edges over a cut-out) take a second pass that
// undoes the premultiplication.
void convertRow(const unsigned char* source, unsigned char* row, std::size_t width) {
  Lanes translucentLanes{};
  std::size_t x = 0;
  for (; x + 4 <= width; x += 4) {
    const Words pixels = load<Words>(source + kBytesPerPixel * x);
    const Words alpha = pixels >> 24;
    // Lanes become all ones where 0 < alpha < 255.
    translucentLanes |= alpha - 1 < 254;
    store(row + kBytesPerPixel * x,
          (pixels & 0xff00ff00u) | ((pixels >> 16) & 0xffu) | ((pixels & 0xffu) << 16));
  }
  bool translucent =
      (translucentLanes[0] | translucentLanes[1] | translucentLanes[2] | translucentLanes[3]) != 0;
  for (; x < width; ++x) {
    std::uint32_t pixel;
    std::memcpy(&pixel, source + kBytesPerPixel * x, sizeof pixel);
    translucent |= (pixel >> 24) - 1 < 254;
    pixel = reorder(pixel);
    std::memcpy(row + kBytesPerPixel * x, &pixel, sizeof pixel);
  }
  if (!translucent) return;
  for (x = 0; x < width; ++x) {
    unsigned char* out = row + kBytesPerPixel * x;
    const unsigned alpha = out[3];
    if (alpha == 0 || alpha == 255) continue;
    for (int channel = 0; channel < 3; ++channel) {
      out[channel] = static_cast<unsigned char>((out[channel] * 255u + alpha / 2) / alpha);
    }
  }
}

// The row as differences to the row above (the "up" filter), after its
// filter byte. Flat areas become runs of zeros, which deflate packs well.
void filterUp(const unsigned char* row, const unsigned char* above, unsigned char* out,
              std::size_t length) {
  out[0] = kFilterUp;
  ++out;
  std::size_t i = 0;
  for (; i + sizeof(Bytes) <= length; i += sizeof(Bytes)) {
    store(out + i, load<Bytes>(row + i) - load<Bytes>(above + i));
  }
  for (; i < length; ++i) out[i] = static_cast<unsigned char>(row[i] - above[i]);
}

// Filtered rows are handed to deflate a batch at a time, so that they are
// still in the cache when it reads them and no picture-sized buffer is made.
constexpr std::size_t kBatchBytes = 64 * 1024;
// Where the compressed bytes start: what most pictures take.
constexpr std::size_t kFirstOutput = 64 * 1024;

// Appends the rows, filtered, as one zlib stream, at ISA-L's fastest level
// that still searches for matches (level 0 only repeats what the previous
// byte said). False when deflate fails.
bool deflateRows(const unsigned char* pixels, std::size_t columns, std::size_t rows,
                 std::size_t stride, std::string& out) {
  const std::size_t rowLength = kBytesPerPixel * columns;
  const std::size_t filteredLength = rowLength + 1;
  const std::size_t rowsPerBatch = std::max<std::size_t>(1, kBatchBytes / filteredLength);
  if (rowsPerBatch * filteredLength > std::numeric_limits<std::uint32_t>::max()) return false;
  std::vector<unsigned char> batch(rowsPerBatch * filteredLength);
  std::vector<unsigned char> row(rowLength), above(rowLength, 0);
  std::vector<std::uint8_t> levelBuffer(ISAL_DEF_LVL1_DEFAULT);
  const auto stream = std::make_unique<isal_zstream>();
  isal_deflate_init(stream.get());
  stream->level = 1;
  stream->level_buf = levelBuffer.data();
  stream->level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
  stream->gzip_flag = IGZIP_ZLIB;

  std::size_t used = out.size();
  out.resize(used + kFirstOutput);
  for (std::size_t y = 0; y < rows;) {
    std::size_t count = 0;
    for (; count < rowsPerBatch && y < rows; ++count, ++y) {
      convertRow(pixels + y * stride, row.data(), columns);
      filterUp(row.data(), above.data(), batch.data() + count * filteredLength, rowLength);
      row.swap(above);
    }
    stream->next_in = batch.data();
    stream->avail_in = static_cast<std::uint32_t>(count * filteredLength);
    stream->end_of_stream = y == rows ? 1 : 0;
    do {
      if (used == out.size()) out.resize(2 * out.size());
      const std::size_t room =
          std::min<std::size_t>(out.size() - used, std::numeric_limits<std::uint32_t>::max());
      stream->next_out = reinterpret_cast<std::uint8_t*>(out.data() + used);
      stream->avail_out = static_cast<std::uint32_t>(room);
      if (isal_deflate(stream.get()) != COMP_OK) return false;
      used += room - stream->avail_out;
    } while (stream->avail_in > 0 ||
             (stream->end_of_stream != 0 && stream->internal_state.state != ZSTATE_END));
  }
  out.resize(used);
  return true;
}

void appendWord(std::string& out, std::uint32_t word) {
  const char bytes[] = {static_cast<char>(word >> 24), static_cast<char>(word >> 16),
                        static_cast<char>(word >> 8), static_cast<char>(word)};
  out.append(bytes, sizeof bytes);
}

std::uint32_t crc(const std::string& bytes, std::size_t from) {
  return crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(bytes.data() + from),
                         bytes.size() - from);
}

// A chunk: its length, type and data, and the CRC of type and data.
void appendChunk(std::string& out, std::string_view type, std::string_view data) {
  appendWord(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.append(type);
  out.append(data);
  appendWord(out, crc(out, start));
}

std::string header(int width, int height) {
  std::string data;
  appendWord(data, static_cast<std::uint32_t>(width));
  appendWord(data, static_cast<std::uint32_t>(height));
  // 8 bits per sample, RGBA, deflate, adaptive filtering, no interlacing.
  data.append({8, 6, 0, 0, 0});
  return data;
}

}  // namespace

std::optional<std::string> encode(const unsigned char* pixels, int width, int height, int stride) {
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < 4 * width) return std::nullopt;
  try {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header(width, height));
    // The image data as one chunk, its length written once deflate is done.
    const std::size_t data = png.size();
    appendWord(png, 0);
    png.append("IDAT");
    if (!deflateRows(pixels, static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                     static_cast<std::size_t>(stride), png)) {
      return std::nullopt;
    }
    const std::size_t length = png.size() - data - 8;
    if (length > kMaxChunkLength) return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i) png[data + i] = static_cast<char>(length >> (24 - 8 * i));
    appendWord(png, crc(png, data + 4));
    appendChunk(png, "IEND", {});
    return png;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace platform::ui::png_encoding
