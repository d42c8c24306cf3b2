#pragma once

// Drawing text and placeholders with Pango onto a Cairo context. Cairo's
// type is only named here, never included.

#include <optional>
#include <string>

#include "platform/ui/environment.h"
#include "platform/ui/geometry.h"
#include "platform/ui/render/text_layouts.h"
#include "platform/ui/resolved_color.h"

typedef struct _cairo cairo_t;  // NOLINT

namespace platform::ui::text_drawing {

struct TextRun {
  std::string text;
  Font font;
  Rect frame;
  int maxLines = 0;  // 0: as many as the frame's height holds (at least one)
  TextAlignment alignment = TextAlignment::leading;
  RGBA color;
  bool strikethrough = false;
  std::optional<RGBA> strikethroughColor;
  // Glyphs with colours of their own (emoji) keep them; otherwise they are
  // drawn in `color` by their luminance (white parts whole, coloured ones
  // fainter), as the monochrome modes draw every colour.
  bool glyphColors = true;
};

// Plain text wrapped at the frame's width, one line per line height from
// the top, the last shown line cut at its end; shaped once per drawing
// through `layouts`. Only the width cuts a text: its glyphs draw whole
// where they reach above or below the frame, as far as a clip around it
// lets them.
void drawText(cairo_t* cr, const TextRun& run, TextLayouts& layouts);

// What drawing the run touches: the ink of its glyphs, which may reach past
// its frame, and its strike lines. Nothing for a run that draws nothing.
std::optional<Rect> inkBounds(cairo_t* cr, const TextRun& run, TextLayouts& layouts);

// The look of redacted text: a rounded bar per line, in `color` as given.
void drawTextPlaceholder(cairo_t* cr, const Rect& frame, int lines, double lineHeight,
                         const RGBA& color);

}  // namespace platform::ui::text_drawing
