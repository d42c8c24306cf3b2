#include "platform/ui/render/text_drawing.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/ui/path.h"
#include "platform/ui/render/device_pixels.h"
#include "platform/ui/render/handles.h"
#include "platform/ui/render/pango_text.h"

namespace platform::ui::text_drawing {
namespace {

void roundedBar(cairo_t* cr, const Rect& rect) {
  const double r = std::min(rect.width, rect.height) / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, rect.maxX() - r, rect.minY() + r, r, -M_PI / 2, 0);
  cairo_arc(cr, rect.maxX() - r, rect.maxY() - r, r, 0, M_PI / 2);
  cairo_arc(cr, rect.minX() + r, rect.maxY() - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, rect.minX() + r, rect.minY() + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A shown line of text: its layout line, the start of its baseline, its
// width and its ink.
struct PlacedLine {
  PangoLayoutLine* line;
  Point origin;
  double width;
  std::optional<Rect> ink;
};

// A run's lines where they are drawn, and what drawing them touches.
struct PlacedText {
  const pango_text::ShownText* text = nullptr;
  std::vector<PlacedLine> lines;
  std::optional<pango_text::StrikeLine> strike;
  device_pixels::Bounds ink;
};

Rect fromPango(const PangoRectangle& rect, Point origin) {
  return {origin.x + static_cast<double>(rect.x) / PANGO_SCALE,
          origin.y + static_cast<double>(rect.y) / PANGO_SCALE,
          static_cast<double>(rect.width) / PANGO_SCALE,
          static_cast<double>(rect.height) / PANGO_SCALE};
}

// The line through a shown line of text, from where its ink starts to
// where it ends: a line cut with "…" ends with the dots, in either
// direction, not with the advance after them.
std::optional<Rect> strikeRect(const pango_text::StrikeLine& strike, const PlacedLine& placed) {
  if (!placed.ink) return std::nullopt;
  return Rect{placed.ink->x, placed.origin.y - strike.position, placed.ink->width,
              strike.thickness};
}

void drawStrikeLine(cairo_t* cr, const TextRun& run, const Rect& rect) {
  const RGBA color = run.strikethroughColor.value_or(run.color);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
  cairo_fill(cr);
}

std::optional<PlacedText> place(cairo_t* cr, const TextRun& run, TextLayouts& layouts) {
  const Rect& f = run.frame;
  if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.width) ||
      !std::isfinite(f.height))
    return std::nullopt;
  if (run.text.empty() || run.font.size <= 0 || f.width <= 0 || f.height <= 0) return std::nullopt;
  const double lineHeight = run.font.lineHeight();
  if (lineHeight <= 0) return std::nullopt;
  int maxLines = run.maxLines;
  if (maxLines <= 0) {
    maxLines = static_cast<int>(
        std::clamp(std::floor((run.frame.height + 1e-6) / lineHeight), 1.0, 100000.0));
  }

  const ShapedText& shaped = layouts.shaped(cr, pango_text::sanitizedText(run.text), run.font,
                                            run.frame.width, maxLines, run.strikethrough);
  PlacedText placed;
  placed.text = &shaped.text;
  // The same text may be struck through elsewhere in the drawing.
  if (run.strikethrough) placed.strike = shaped.strike;
  const auto& lines = shaped.text.lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    PangoRectangle inked;
    PangoRectangle logical;
    pango_layout_line_get_extents(lines[i], &inked, &logical);
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    const double height = static_cast<double>(logical.height) / PANGO_SCALE;
    const double ascent = -static_cast<double>(logical.y) / PANGO_SCALE;
    double x = run.frame.x;
    if (run.alignment == TextAlignment::center) x += (run.frame.width - width) / 2;
    if (run.alignment == TextAlignment::trailing) x += run.frame.width - width;
    // The font's own line box is taller than our fixed line height; centre
    // it, nudged up a little so descenders stay inside the line.
    const double top = run.frame.y + static_cast<double>(i) * lineHeight;
    const double baseline = top + (lineHeight - height) / 2 + ascent - 0.04 * run.font.size;
    PlacedLine line{lines[i], {x, baseline}, width, std::nullopt};
    if (inked.width > 0 && inked.height > 0) {
      line.ink = fromPango(inked, line.origin);
      placed.ink.add(*line.ink);
    }
    if (placed.strike) {
      if (const auto strike = strikeRect(*placed.strike, line)) placed.ink.add(*strike);
    }
    placed.lines.push_back(line);
  }
  return placed;
}

}  // namespace

void drawText(cairo_t* cr, const TextRun& run, TextLayouts& layouts) {
  const auto placed = place(cr, run, layouts);
  if (!placed || !placed->ink.rect()) return;
  const handles::SavedState saved(cr);
  // Colour glyphs are drawn apart and used as a mask, so that they show in
  // the text's colour as their shape.
  const bool asShapes = !run.glyphColors && placed->text->hasColorGlyphs();
  if (asShapes) {
    device_pixels::clipAround(cr, *placed->ink.rect());
    cairo_push_group(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
  } else {
    cairo_set_source_rgba(cr, run.color.red, run.color.green, run.color.blue, run.color.alpha);
  }
  for (const auto& line : placed->lines) {
    cairo_move_to(cr, line.origin.x, line.origin.y);
    pango_cairo_show_layout_line(cr, line.line);
  }
  if (asShapes) {
    const handles::Owned<cairo_pattern_t> glyphs(cairo_pop_group(cr));
    cairo_set_source_rgba(cr, run.color.red, run.color.green, run.color.blue, run.color.alpha);
    cairo_mask(cr, glyphs.get());
  }
  if (!placed->strike) return;
  for (const auto& line : placed->lines) {
    if (const auto strike = strikeRect(*placed->strike, line)) drawStrikeLine(cr, run, *strike);
  }
}

std::optional<Rect> inkBounds(cairo_t* cr, const TextRun& run, TextLayouts& layouts) {
  const auto placed = place(cr, run, layouts);
  return placed ? placed->ink.rect() : std::nullopt;
}

void drawTextPlaceholder(cairo_t* cr, const Rect& frame, int lines, double lineHeight,
                         const RGBA& color) {
  const handles::SavedState saved(cr);
  cairo_rectangle(cr, frame.x, frame.y, frame.width, frame.height);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  const int count = std::max(lines, 1);
  for (int i = 0; i < count; ++i) {
    const double width = i + 1 == count && count > 1 ? frame.width * 0.6 : frame.width;
    const double barHeight = std::max(1.0, lineHeight * 0.62);
    roundedBar(
        cr, {frame.x, frame.y + i * lineHeight + (lineHeight - barHeight) / 2, width, barHeight});
  }
  cairo_fill(cr);
}

}  // namespace platform::ui::text_drawing
