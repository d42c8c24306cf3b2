#include "platform/ui/render/text_drawing.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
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
// width, its ink, and the strike line through it (when struck through).
struct PlacedLine {
  PangoLayoutLine* line;
  Point origin;
  double width;
  std::optional<Rect> ink;
  std::optional<Rect> strike;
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

// The line through a shown line of text, from where the ink of its text
// starts to where it ends: a line cut with "…" is struck up to the mark,
// in either direction, so that the mark (the centred one lies at the
// line's height) still shows that the text was cut.
std::optional<Rect> strikeRect(const pango_text::StrikeLine& strike,
                               const pango_text::ShownText& text, std::size_t line, Point origin) {
  const auto ink = text.textInk(line);
  if (!ink) return std::nullopt;
  return Rect{origin.x + ink->x, origin.y - strike.position, ink->width, strike.thickness};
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
    double x = run.frame.x;
    if (run.alignment == TextAlignment::center) x += (run.frame.width - width) / 2;
    if (run.alignment == TextAlignment::trailing) x += run.frame.width - width;
    // The text face's line box is taller than our fixed line height; centre
    // it, nudged up a little so descenders stay inside the line. The box is
    // the face's whichever fonts the line falls back to.
    const double top = run.frame.y + static_cast<double>(i) * lineHeight;
    const double baseline =
        top + (lineHeight - shaped.box.height) / 2 + shaped.box.ascent - 0.04 * run.font.size;
    PlacedLine line{lines[i], {x, baseline}, width, std::nullopt, std::nullopt};
    if (inked.width > 0 && inked.height > 0) {
      line.ink = fromPango(inked, line.origin);
      placed.ink.add(*line.ink);
    }
    if (placed.strike) {
      line.strike = strikeRect(*placed.strike, shaped.text, i, line.origin);
      if (line.strike) placed.ink.add(*line.strike);
    }
    placed.lines.push_back(line);
  }
  return placed;
}

void showLines(cairo_t* cr, const PlacedText& placed) {
  for (const auto& line : placed.lines) {
    cairo_move_to(cr, line.origin.x, line.origin.y);
    pango_cairo_show_layout_line(cr, line.line);
  }
}

// The luminance of a premultiplied pixel (Cairo's ARGB32), 0 to 255: its
// opacity times its colour's, weighed as the monochrome modes weigh every
// colour.
std::uint32_t pixelLuminance(std::uint32_t pixel) {
  constexpr auto weight = [](double share) {
    return static_cast<std::uint32_t>(share * 65536 + 0.5);
  };
  constexpr std::uint32_t kRed = weight(platform::ui::luminance(1, 0, 0));
  constexpr std::uint32_t kGreen = weight(platform::ui::luminance(0, 1, 0));
  constexpr std::uint32_t kBlue = weight(platform::ui::luminance(0, 0, 1));
  const std::uint32_t level = (kRed * (pixel >> 16 & 0xff) + kGreen * (pixel >> 8 & 0xff) +
                               kBlue * (pixel & 0xff) + 32768) >>
                              16;
  return std::min<std::uint32_t>(level, pixel >> 24);
}

// How many pixels of the image a luminance mask is drawn into stand for a
// unit of a target that has no pixels of its own (a vector drawing).
constexpr double kVectorMaskScale = 4;

// The text's lines drawn in `color` by the luminance of what they draw, as
// the monochrome rendering modes draw every colour (white with its
// luminance as opacity): glyphs without colours of their own whole, colour
// glyphs (emoji) as bright as they are, so that a white tick on a green
// square still shows. The lines are drawn in white into an image of the
// pixels they cover; its luminance is the mask the colour is painted
// through.
void drawByLuminance(cairo_t* cr, const PlacedText& placed, const RGBA& color) {
  const auto area = device_pixels::wholePixelsAround(cr, *placed.ink.rect());
  if (!area) return;
  const bool pixels = cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
  const double scale = pixels ? 1 : kVectorMaskScale;
  const handles::Owned<cairo_surface_t> image(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(area->width * scale),
                                 static_cast<int>(area->height * scale)));
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return;
  // User space to the image's pixels: through the device's.
  cairo_matrix_t toImage;
  cairo_get_matrix(cr, &toImage);
  cairo_matrix_t deviceToImage;
  cairo_matrix_init(&deviceToImage, scale, 0, 0, scale, -area->x * scale, -area->y * scale);
  cairo_matrix_multiply(&toImage, &toImage, &deviceToImage);
  {
    const handles::Owned<cairo_t> glyphs(cairo_create(image.get()));
    cairo_set_matrix(glyphs.get(), &toImage);
    cairo_set_source_rgba(glyphs.get(), 1, 1, 1, 1);
    showLines(glyphs.get(), placed);
  }
  cairo_surface_flush(image.get());
  unsigned char* data = cairo_image_surface_get_data(image.get());
  const int stride = cairo_image_surface_get_stride(image.get());
  const int width = cairo_image_surface_get_width(image.get());
  const int height = cairo_image_surface_get_height(image.get());
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = row[x];
      if (pixel == 0) continue;
      const std::uint32_t level = pixelLuminance(pixel);
      row[x] = level << 24 | level << 16 | level << 8 | level;
    }
  }
  cairo_surface_mark_dirty(image.get());
  const handles::Owned<cairo_pattern_t> mask(cairo_pattern_create_for_surface(image.get()));
  cairo_pattern_set_matrix(mask.get(), &toImage);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  cairo_mask(cr, mask.get());
}

}  // namespace

void drawText(cairo_t* cr, const TextRun& run, TextLayouts& layouts) {
  const auto placed = place(cr, run, layouts);
  if (!placed || !placed->ink.rect()) return;
  const handles::SavedState saved(cr);
  if (!run.glyphColors && placed->text->hasColorGlyphs()) {
    drawByLuminance(cr, *placed, run.color);
  } else {
    cairo_set_source_rgba(cr, run.color.red, run.color.green, run.color.blue, run.color.alpha);
    showLines(cr, *placed);
  }
  for (const auto& line : placed->lines) {
    if (line.strike) drawStrikeLine(cr, run, *line.strike);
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
