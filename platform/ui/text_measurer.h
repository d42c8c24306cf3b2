#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/font.h"

namespace platform::ui {

struct TextMeasurement {
  double width = 0;        // of the widest line shown, after any cut
  int lines = 0;           // lines shown (0 for empty text)
  bool truncated = false;  // the text did not fit and was cut at the end
  friend bool operator==(const TextMeasurement&, const TextMeasurement&) = default;
};

// Measures plain text for the layout, which never sees a font itself; the
// host injects an implementation (the renderer's is Pango-backed). Heights
// are not asked for: a line is always Font::lineHeight() high.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;

  // `text` laid out in `font` with lines broken at `wrapWidth` (no wrapping
  // when absent or infinite) and at most `maxLines` lines (0: no limit); a
  // text that needs more lines, or is wider than wrapWidth on its last line,
  // is cut at the end of its last line. A line is broken only where it would
  // be wider than wrapWidth, and a text is cut only where it needs more
  // lines: layout relies on both to answer many proposals from one
  // measurement.
  virtual TextMeasurement measure(std::string_view text, const Font& font,
                                  std::optional<double> wrapWidth, int maxLines) const = 0;
};

}  // namespace platform::ui
