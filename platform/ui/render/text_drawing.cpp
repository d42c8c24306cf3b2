#include "platform/ui/render/text_drawing.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/path.h"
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

// The line through one shown line of text, `where` giving its start, top
// and length (the height is the line's thickness).
void drawStrikeLine(cairo_t* cr, const TextRun& run, const pango_text::StrikeLine& strike,
                    const Rect& where) {
  const RGBA color = run.strikethroughColor.value_or(run.color);
  const handles::SavedState saved(cr);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  cairo_rectangle(cr, where.x, where.y, where.width, strike.thickness);
  cairo_fill(cr);
}

}  // namespace

void drawText(cairo_t* cr, const TextRun& run) {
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

  const handles::SavedState saved(cr);
  cairo_rectangle(cr, run.frame.x, run.frame.y, run.frame.width, run.frame.height);
  cairo_clip(cr);

  const handles::Owned<PangoLayout> owned(pango_cairo_create_layout(cr));
  PangoLayout* layout = owned.get();
  pango_text::configureContext(pango_layout_get_context(layout));
  pango_layout_context_changed(layout);
  pango_text::setUpLayout(layout, pango_text::sanitizedText(run.text), run.font, run.frame.width,
                          maxLines);
  std::optional<pango_text::StrikeLine> strike;
  if (run.strikethrough) strike = pango_text::strikeLine(layout);

  cairo_set_source_rgba(cr, run.color.red, run.color.green, run.color.blue, run.color.alpha);
  const int count = std::min(pango_layout_get_line_count(layout), maxLines);
  for (int i = 0; i < count; ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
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
    cairo_move_to(cr, x, baseline);
    pango_cairo_show_layout_line(cr, line);
    if (strike) drawStrikeLine(cr, run, *strike, {x, baseline - strike->position, width, 0});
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
