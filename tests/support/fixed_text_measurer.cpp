#include "tests/support/fixed_text_measurer.h"

#include <algorithm>
#include <optional>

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
  std::optional<double> cutAtBreak;  // the last line shown, when it ends at '\n'
  const auto endLine = [&](double width, bool atBreak) {
    ++count;
    if (maxLines <= 0 || count <= maxLines) result.width = std::max(result.width, width);
    if (count == maxLines && atBreak) cutAtBreak = width;
  };
  double line = 0;
  bool any = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    i += characterLength(byte);
    if (byte == '\n') {
      endLine(line, true);
      line = 0;
      any = false;
      continue;
    }
    const double width = byte < 0x80 ? font.size / 2 : font.size;
    if (wrapWidth && any && line + width > *wrapWidth + 1e-9) {
      endLine(line, false);
      line = 0;
    }
    line += width;
    any = true;
  }
  endLine(line, false);

  // A text cut at a line break shows "…" after the line before it.
  if (cutAtBreak) {
    const double cut = *cutAtBreak + font.size;
    result.width = std::max(result.width, wrapWidth ? std::min(cut, *wrapWidth) : cut);
  }
  result.lines = maxLines > 0 ? std::min(count, maxLines) : count;
  result.truncated = result.lines < count;
  if (wrapWidth && result.width > *wrapWidth) {
    result.truncated = true;
    result.width = *wrapWidth;
  }
  return result;
}

}  // namespace plenda::testing
