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

// A shown line of text: its layout line, the start of its baseline and its
// width.
struct PlacedLine {
  PangoLayoutLine* line;
  Point origin;
  double width;
};

// The line through a shown line of text.
Rect strikeRect(const pango_text::StrikeLine& strike, const PlacedLine& placed) {
  return {placed.origin.x, placed.origin.y - strike.position, placed.width, strike.thickness};
}

void drawStrikeLine(cairo_t* cr, const TextRun& run, const Rect& rect) {
  const RGBA color = run.strikethroughColor.value_or(run.color);
  const handles::SavedState saved(cr);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
  cairo_fill(cr);
}

Rect fromPango(const PangoRectangle& rect, Point origin) {
  return {origin.x + static_cast<double>(rect.x) / PANGO_SCALE,
          origin.y + static_cast<double>(rect.y) / PANGO_SCALE,
          static_cast<double>(rect.width) / PANGO_SCALE,
          static_cast<double>(rect.height) / PANGO_SCALE};
}

}  // namespace

void drawText(cairo_t* cr, const TextRun& run, TextLayouts& layouts) {
  const Rect& f = run.frame;
  if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.width) ||
      !std::isfinite(f.height))
    return;
  if (run.text.empty() || run.font.size <= 0 || f.width <= 0 || f.height <= 0) return;
  const double lineHeight = run.font.lineHeight();
  if (lineHeight <= 0) return;
  int maxLines = run.maxLines;
  if (maxLines <= 0) {
    maxLines = static_cast<int>(
        std::clamp(std::floor((run.frame.height + 1e-6) / lineHeight), 1.0, 100000.0));
  }

  const ShapedText& shaped = layouts.shaped(cr, pango_text::sanitizedText(run.text), run.font,
                                            run.frame.width, maxLines, run.strikethrough);
  PangoLayout* layout = shaped.layout.get();
  // The same text may be struck through elsewhere in the drawing.
  const auto strike = run.strikethrough ? shaped.strike : std::nullopt;

  // Where each shown line goes, and the ink of them all.
  std::vector<PlacedLine> lines;
  device_pixels::Bounds ink;
  const int count = std::min(pango_layout_get_line_count(layout), maxLines);
  for (int i = 0; i < count; ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
    PangoRectangle inked;
    PangoRectangle logical;
    pango_layout_line_get_extents(line, &inked, &logical);
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    const double height = static_cast<double>(logical.height) / PANGO_SCALE;
    const double ascent = -static_cast<double>(logical.y) / PANGO_SCALE;
    double x = run.frame.x;
    if (run.alignment == TextAlignment::center) x += (run.frame.width - width) / 2;
    if (run.alignment == TextAlignment::trailing) x += run.frame.width - width;
    // The font's own line box is taller than our fixed line height; centre
    // it, nudged up a little so descenders stay inside the line.
    const double top = run.frame.y + i * lineHeight;
    const double baseline = top + (lineHeight - height) / 2 + ascent - 0.04 * run.font.size;
    lines.push_back({line, {x, baseline}, width});
    if (inked.width > 0 && inked.height > 0) ink.add(fromPango(inked, {x, baseline}));
    if (strike) ink.add(strikeRect(*strike, lines.back()));
  }

  // Text is cut at its frame; a clip that changes nothing is left out, as
  // one that is not pixel-aligned makes Cairo build a mask for the text.
  const handles::SavedState saved(cr);
  if (ink.rect() && !device_pixels::insideWholePixels(cr, *ink.rect(), run.frame)) {
    cairo_rectangle(cr, run.frame.x, run.frame.y, run.frame.width, run.frame.height);
    cairo_clip(cr);
  }
  cairo_set_source_rgba(cr, run.color.red, run.color.green, run.color.blue, run.color.alpha);
  for (const auto& placed : lines) {
    cairo_move_to(cr, placed.origin.x, placed.origin.y);
    pango_cairo_show_layout_line(cr, placed.line);
    if (strike) drawStrikeLine(cr, run, strikeRect(*strike, placed));
  }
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
