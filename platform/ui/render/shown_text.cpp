#include "platform/ui/render/shown_text.h"

#include <hb-ot.h>
#include <pango/pango.h>

#include <algorithm>

#include "platform/ui/render/pango_text.h"

namespace platform::ui::pango_text {
namespace {

// Where the paragraph that holds byte `start` of the text ends (before its
// line break), as a byte offset into the text.
int paragraphEnd(const char* text, int length, int start) {
  int delimiter = 0;
  int next = 0;
  pango_find_paragraph_boundary(text + start, length - start, &delimiter, &next);
  return start + delimiter;
}

bool drawsInColor(PangoFont* font) {
  hb_font_t* shaper = font ? pango_font_get_hb_font(font) : nullptr;
  if (!shaper) return false;
  hb_face_t* face = hb_font_get_face(shaper);
  // Colour bitmaps (as the emoji font has) or colour layers.
  return hb_ot_color_has_png(face) || hb_ot_color_has_layers(face);
}

}  // namespace

ShownText::ShownText(handles::Owned<PangoLayout> layout, const std::string& text, const Font& font,
                     std::optional<double> wrapWidth, int maxLines)
    : layout_(std::move(layout)) {
  setUpLayout(layout_.get(), text, font, wrapWidth, maxLines);
  const int count = pango_layout_get_line_count(layout_.get());
  const int shown = maxLines > 0 ? std::min(count, maxLines) : count;
  lines_.reserve(static_cast<std::size_t>(shown));
  for (int i = 0; i < shown; ++i)
    lines_.push_back(pango_layout_get_line_readonly(layout_.get(), i));
  truncated_ = pango_layout_is_ellipsized(layout_.get()) || count > shown;
  if (count <= shown || lines_.empty()) return;

  // The layout's own copy of the text, which the lines index.
  const char* laidOut = pango_layout_get_text(layout_.get());
  const int length = static_cast<int>(std::char_traits<char>::length(laidOut));
  const int start = std::clamp(lines_.back()->start_index, 0, length);
  std::string rest(laidOut + start, laidOut + paragraphEnd(laidOut, length, start));
  rest += "\u2026";
  lastLine_.reset(pango_layout_new(pango_layout_get_context(layout_.get())));
  setUpLayout(lastLine_.get(), rest, font, wrapWidth, 1);
  lines_.back() = pango_layout_get_line_readonly(lastLine_.get(), 0);
}

bool ShownText::hasColorGlyphs() const {
  for (PangoLayoutLine* line : lines_) {
    for (const GSList* run = line->runs; run; run = run->next) {
      const auto* glyphs = static_cast<const PangoGlyphItem*>(run->data);
      if (glyphs && glyphs->item && drawsInColor(glyphs->item->analysis.font)) return true;
    }
  }
  return false;
}

}  // namespace platform::ui::pango_text
