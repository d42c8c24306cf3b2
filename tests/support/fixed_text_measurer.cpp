#include "tests/support/fixed_text_measurer.h"

#include <algorithm>
#include <vector>

namespace plenda::testing {
namespace {

// Widths of the characters of one paragraph, as the rule above has them.
std::vector<double> characterWidths(std::string_view text, double size) {
  std::vector<double> widths;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (byte >= 0xf0) {
      length = 4;
    } else if (byte >= 0xe0) {
      length = 3;
    } else if (byte >= 0xc0) {
      length = 2;
    }
    widths.push_back(byte < 0x80 ? size / 2 : size);
    i += length;
  }
  return widths;
}

}  // namespace

platform::ui::TextMeasurement FixedTextMeasurer::measure(std::string_view text,
                                                         const platform::ui::Font& font,
                                                         std::optional<double> wrapWidth,
                                                         int maxLines) const {
  ++calls;
  if (text.empty() || font.size <= 0) return {};
  std::vector<double> lines;  // widths
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    const auto paragraph =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    double line = 0;
    bool any = false;
    for (const double width : characterWidths(paragraph, font.size)) {
      if (wrapWidth && any && line + width > *wrapWidth + 1e-9) {
        lines.push_back(line);
        line = 0;
      }
      line += width;
      any = true;
    }
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  platform::ui::TextMeasurement result;
  const int count = static_cast<int>(lines.size());
  result.lines = maxLines > 0 ? std::min(count, maxLines) : count;
  result.truncated = result.lines < count;
  for (int i = 0; i < result.lines; ++i)
    result.width = std::max(result.width, lines[static_cast<std::size_t>(i)]);
  if (wrapWidth && result.width > *wrapWidth) {
    result.truncated = true;
    result.width = *wrapWidth;
  }
  return result;
}

}  // namespace plenda::testing
