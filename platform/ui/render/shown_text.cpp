#include "platform/ui/render/shown_text.h"

#include <hb-ot.h>
#include <pango/pango.h>

#include <algorithm>
#include <string_view>

#include "platform/ui/render/pango_text.h"

namespace platform::ui::pango_text {
namespace {

constexpr std::string_view kMark = "\u2026";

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

const PangoGlyphItem* runOf(const GSList* link) {
  return static_cast<const PangoGlyphItem*>(link->data);
}

// Line `index` of the layout with every run on one baseline. Pango sets the
// runs of a line on the baseline of the script the line starts with (the
// ideographic one after Chinese, the hanging one after Devanagari), and
// guesses where that lies in fonts that do not say: Thai after Chinese
// rose by a fifth of an em. A line whose runs it moved is taken as one to
// change, which Pango then measures anew each time it is asked.
PangoLayoutLine* lineOnOneBaseline(PangoLayout* layout, int index) {
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, index);
  bool moved = false;
  for (const GSList* run = line->runs; run; run = run->next) moved |= runOf(run)->y_offset != 0;
  if (!moved) return line;
  line = pango_layout_get_line(layout, index);
  for (GSList* run = line->runs; run; run = run->next)
    static_cast<PangoGlyphItem*>(run->data)->y_offset = 0;
  return line;
}

// The run that holds the mark Pango put where it cut the line by width.
const PangoGlyphItem* pangoMark(PangoLayoutLine* line) {
  for (const GSList* run = line->runs; run; run = run->next) {
    if (runOf(run)->item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) return runOf(run);
  }
  return nullptr;
}

// "…" shaped as the text before Pango's mark sets it: in that text's script
// and language, in the font Pango took for its mark. None where that is
// the mark Pango drew, or where nothing comes before it.
handles::Owned<PangoGlyphString> markAsTextSetsIt(PangoLayoutLine* line,
                                                  const PangoGlyphItem* mark) {
  const PangoItem* before = nullptr;
  for (const GSList* run = line->runs; run; run = run->next) {
    const PangoItem* item = runOf(run)->item;
    if (item->offset + item->length == mark->item->offset) before = item;
  }
  if (!before) return nullptr;
  PangoAnalysis analysis = mark->item->analysis;
  analysis.script = before->analysis.script;
  analysis.language = before->analysis.language;
  handles::Owned<PangoGlyphString> set(pango_glyph_string_new());
  pango_shape_with_flags(kMark.data(), static_cast<int>(kMark.size()), kMark.data(),
                         static_cast<int>(kMark.size()), &analysis, set.get(), PANGO_SHAPE_NONE);
  const PangoGlyphString* drawn = mark->glyphs;
  bool same = set->num_glyphs == drawn->num_glyphs;
  for (int i = 0; same && i < drawn->num_glyphs; ++i)
    same = set->glyphs[i].glyph == drawn->glyphs[i].glyph;
  return same ? nullptr : std::move(set);
}

// Ends line `index` of the layout, which Pango cut by width, with the mark
// the text before the cut sets, in place of Pango's where it fits in the
// advance Pango gave its own (whose last glyph takes the rest, so that the
// line keeps its width). False where it does not: the line is laid out
// again. `markStart` is where the mark starts in the layout's text.
bool endWithMark(PangoLayout* layout, int index, int& markStart) {
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, index);
  const PangoGlyphItem* mark = pangoMark(line);
  markStart = mark->item->offset;
  handles::Owned<PangoGlyphString> set = markAsTextSetsIt(line, mark);
  if (!set) return true;
  const int room = pango_glyph_string_get_width(mark->glyphs);
  const int width = pango_glyph_string_get_width(set.get());
  if (width > room) return false;
  // As Pango's own mark: one cluster, standing for all the text it cuts.
  for (int i = 0; i < set->num_glyphs; ++i) {
    set->log_clusters[i] = 0;
    set->glyphs[i].attr.is_cluster_start = i == 0;
  }
  set->glyphs[set->num_glyphs - 1].geometry.width += room - width;
  // Taken as a line to change, its glyphs the layout's own.
  line = pango_layout_get_line(layout, index);
  for (GSList* run = line->runs; run; run = run->next) {
    auto* glyphs = static_cast<PangoGlyphItem*>(run->data);
    if (glyphs->item != mark->item) continue;
    PangoGlyphString* drawn = glyphs->glyphs;
    glyphs->glyphs = set.release();
    set.reset(drawn);
  }
  return true;
}

// Where the last cluster of characters that starts before byte `end` of the
// layout's text starts.
std::size_t clusterStartBefore(PangoLayout* layout, std::size_t end) {
  int count = 0;
  const PangoLogAttr* attributes = pango_layout_get_log_attrs_readonly(layout, &count);
  const char* text = pango_layout_get_text(layout);
  std::size_t start = 0;
  int index = 0;
  for (const char* at = text; index < count && static_cast<std::size_t>(at - text) < end;
       at = g_utf8_next_char(at), ++index) {
    if (attributes[index].is_cursor_position) start = static_cast<std::size_t>(at - text);
  }
  return start;
}

// Makes the layout's one line, cut by width, fill the width as a line Pango
// cuts does (its mark's advance takes the rest), so that it measures and
// aligns the same whichever mark it ends with.
void fillWidth(PangoLayout* layout, int markStart) {
  PangoLayoutLine* line = pango_layout_get_line(layout, 0);  // its glyphs change
  PangoRectangle logical;
  pango_layout_line_get_extents(line, nullptr, &logical);
  const int rest = pango_layout_get_width(layout) - logical.width;
  if (rest <= 0) return;
  for (GSList* run = line->runs; run; run = run->next) {
    auto* glyphs = static_cast<PangoGlyphItem*>(run->data);
    const int offset = glyphs->item->offset;
    if (markStart < offset || markStart >= offset + glyphs->item->length) continue;
    // The mark ends the text: its glyph is the one of the last cluster.
    PangoGlyphString* string = glyphs->glyphs;
    int last = -1;
    for (int i = 0; i < string->num_glyphs; ++i) {
      if (last < 0 || string->log_clusters[i] >= string->log_clusters[last]) last = i;
    }
    if (last >= 0) string->glyphs[last].geometry.width += rest;
    return;
  }
}

// `kept` and the mark, laid out in `context` on one line of the wrap width.
// Where they do not fit, Pango cuts them with a mark of its own, which
// takes the mark the text before it sets where that fits; where it does
// not, the text is cut where Pango cut it (by its last cluster where the
// mark alone did not fit) and laid out again. `markStart` is where the mark
// starts in the layout's text.
handles::Owned<PangoLayout> markedLine(PangoContext* context, std::string kept, const Font& font,
                                       std::optional<double> wrapWidth, ShownText::Use use,
                                       bool cutByWidth, int& markStart) {
  for (;;) {
    handles::Owned<PangoLayout> layout(pango_layout_new(context));
    setUpLayout(layout.get(), kept + std::string(kMark), font, wrapWidth, 1);
    const PangoGlyphItem* mark = pangoMark(pango_layout_get_line_readonly(layout.get(), 0));
    if (!mark) {
      markStart = static_cast<int>(kept.size());
      if (cutByWidth) fillWidth(layout.get(), markStart);
      return layout;
    }
    markStart = mark->item->offset;
    // Its width is the wrap width whichever mark it ends with.
    if (use == ShownText::Use::measuring || endWithMark(layout.get(), 0, markStart)) return layout;
    cutByWidth = true;
    kept.resize(static_cast<std::size_t>(markStart) < kept.size()
                    ? static_cast<std::size_t>(markStart)
                    : clusterStartBefore(layout.get(), kept.size()));
  }
}

}  // namespace

ShownText::ShownText(handles::Owned<PangoLayout> layout, const std::string& text, const Font& font,
                     std::optional<double> wrapWidth, int maxLines, Use use)
    : layout_(std::move(layout)) {
  setUpLayout(layout_.get(), text, font, wrapWidth, maxLines);
  const int count = pango_layout_get_line_count(layout_.get());
  const int shown = maxLines > 0 ? std::min(count, maxLines) : count;
  lines_.reserve(static_cast<std::size_t>(shown));
  for (int i = 0; i < shown; ++i) lines_.push_back(lineOnOneBaseline(layout_.get(), i));
  truncated_ = pango_layout_is_ellipsized(layout_.get()) || count > shown;
  if (!truncated_ || lines_.empty()) return;

  // The layout's own copy of the text, which the lines index.
  const char* laidOut = pango_layout_get_text(layout_.get());
  const int length = static_cast<int>(std::char_traits<char>::length(laidOut));
  const int start = std::clamp(lines_.back()->start_index, 0, length);
  const bool cutByWidth = pangoMark(lines_.back()) != nullptr;
  int end = 0;
  int markStart = 0;
  if (cutByWidth) {
    // Its width is the wrap width whichever mark it ends with.
    if (use == Use::measuring) return;
    if (endWithMark(layout_.get(), shown - 1, markStart)) {
      markStart_ = markStart;
      return;
    }
    // Laid out again from the text it keeps.
    end = markStart;
  } else if (count > shown) {
    // Cut at a line break: the rest of its paragraph.
    end = paragraphEnd(laidOut, length, start);
  } else {
    return;
  }
  lastLine_ = markedLine(pango_layout_get_context(layout_.get()),
                         std::string(laidOut + start, laidOut + std::max(start, end)), font,
                         wrapWidth, use, cutByWidth, markStart);
  markStart_ = markStart;
  lines_.back() = lineOnOneBaseline(lastLine_.get(), 0);
}

bool ShownText::hasColorGlyphs() const {
  for (PangoLayoutLine* line : lines_) {
    for (const GSList* run = line->runs; run; run = run->next) {
      const auto* glyphs = runOf(run);
      if (glyphs && glyphs->item && drawsInColor(glyphs->item->analysis.font)) return true;
    }
  }
  return false;
}

std::optional<Rect> ShownText::textInk(std::size_t index) const {
  PangoLayoutLine* line = lines_.at(index);
  const auto points = [](int units) { return static_cast<double>(units) / PANGO_SCALE; };
  if (!markStart_ || index + 1 != lines_.size()) {
    PangoRectangle ink;
    pango_layout_line_get_extents(line, &ink, nullptr);
    if (ink.width <= 0 || ink.height <= 0) return std::nullopt;
    return Rect{points(ink.x), points(ink.y), points(ink.width), points(ink.height)};
  }
  // The glyphs of each run that stand for text before the mark: one range
  // at one end of its glyphs, in either direction.
  int x = 0;
  int minX = 0;
  int minY = 0;
  int maxX = 0;
  int maxY = 0;
  bool inked = false;
  for (const GSList* link = line->runs; link; link = link->next) {
    auto* run = static_cast<PangoGlyphItem*>(link->data);
    PangoGlyphString* glyphs = run->glyphs;
    int first = -1;
    int last = -1;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
      if (run->item->offset + glyphs->log_clusters[i] >= *markStart_) continue;
      if (first < 0) first = i;
      last = i;
    }
    if (first >= 0) {
      int before = 0;
      for (int i = 0; i < first; ++i) before += glyphs->glyphs[i].geometry.width;
      PangoRectangle ink;
      pango_glyph_string_extents_range(glyphs, first, last + 1, run->item->analysis.font, &ink,
                                       nullptr);
      if (ink.width > 0 && ink.height > 0) {
        const int left = x + before + ink.x;
        const int top = ink.y - run->y_offset;
        minX = inked ? std::min(minX, left) : left;
        minY = inked ? std::min(minY, top) : top;
        maxX = inked ? std::max(maxX, left + ink.width) : left + ink.width;
        maxY = inked ? std::max(maxY, top + ink.height) : top + ink.height;
        inked = true;
      }
    }
    x += pango_glyph_string_get_width(glyphs);
  }
  if (!inked) return std::nullopt;
  return Rect{points(minX), points(minY), points(maxX - minX), points(maxY - minY)};
}

}  // namespace platform::ui::pango_text
