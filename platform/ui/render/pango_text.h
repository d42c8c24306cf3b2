#pragma once

// Pango set-up shared by measuring and drawing. Pango's and Cairo's types
// are only named here, never included.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/font.h"

typedef struct _PangoContext PangoContext;  // NOLINT
typedef struct _PangoLayout PangoLayout;    // NOLINT

namespace platform::ui::pango_text {

inline constexpr const char* kFontFamily = "Noto Sans CJK SC";

// 72 dpi and no hinting, so layout units are points and widths scale.
void configureContext(PangoContext* context);

// Text that is safe to hand Pango: valid UTF-8 (invalid bytes and NUL become
// U+FFFD), line separators (U+2028), next-line characters (U+0085),
// vertical tabs and form feeds as line breaks, starting with its first line
// of text (line breaks and blank lines before it dropped). Always set as
// plain text, never as markup.
std::string sanitizedText(std::string_view text);

// A point length in Pango units, rounded up and clamped into int range.
int pangoUnits(double points);

// Puts plain text in `font` into the layout, wrapped at `wrapWidth` (none:
// no wrapping) and limited to `maxLines` (0: none) with the last line cut at
// its end.
void setUpLayout(PangoLayout* layout, const std::string& text, const Font& font,
                 std::optional<double> wrapWidth, int maxLines);

// The line box of the text face in the layout's font: how far it reaches
// above its baseline and how tall it is, in points. Every line of a text is
// placed by this box, so that a font a line falls back to (Thai's is
// taller, the emoji font's shorter) does not move it.
struct LineBox {
  double ascent = 0;
  double height = 0;
};
LineBox lineBox(PangoLayout* layout);

// The strike line of text in the layout's font: its top above the baseline
// and its thickness, in points.
struct StrikeLine {
  double position = 0;
  double thickness = 0;
};
StrikeLine strikeLine(PangoLayout* layout);

}  // namespace platform::ui::pango_text
