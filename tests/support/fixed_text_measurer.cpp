#include "tests/support/fixed_text_measurer.h"

#include <algorithm>

namespace plenda::testing {
namespace {

// The byte length of the UTF-8 character that starts with `byte`.
std::size_t characterLength(unsigned char byte) {
  if (byte >= 0xf0) return 4;
  if (byte >= 0xe0) return 3;
  if (byte >= 0xc0) return 2;
  return 1;
}

}  // namespace

platform::ui::TextMeasurement FixedTextMeasurer::measure(std::string_view text,
                                                         const platform::ui::Font& font,
                                                         std::optional<double> wrapWidth,
                                                         int maxLines) const {
  ++calls;
  if (text.empty() || font.size <= 0) return {};
  // Lines are counted and the widest of those shown kept as they are laid
  // out, without storing them: layout benchmarks measure with this too.
  platform::ui::TextMeasurement result;
  int count = 0;
  const auto endLine = [&](double width) {
    ++count;
    if (maxLines <= 0 || count <= maxLines) result.width = std::max(result.width, width);
  };
  double line = 0;
  bool any = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    i += characterLength(byte);
    if (byte == '\n') {
      endLine(line);
      line = 0;
      any = false;
      continue;
    }
    const double width = byte < 0x80 ? font.size / 2 : font.size;
    if (wrapWidth && any && line + width > *wrapWidth + 1e-9) {
      endLine(line);
      line = 0;
    }
    line += width;
    any = true;
  }
  endLine(line);

  result.lines = maxLines > 0 ? std::min(count, maxLines) : count;
  result.truncated = result.lines < count;
  if (wrapWidth && result.width > *wrapWidth) {
    result.truncated = true;
    result.width = *wrapWidth;
  }
  return result;
}

}  // namespace plenda::testing
