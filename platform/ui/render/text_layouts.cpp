/*
 * Keeps one shaped text per distinct key for as long as the TextLayouts lives. A lookup builds its
 * key from the text, font, width and line limit plus the Cairo context's scale and font options; a
 * miss lays the text out and stores it, a hit returns the stored entry. The strike line is not
 * part of the key, so struck and plain uses share one entry.
 */
#include "platform/ui/render/text_layouts.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <array>
#include <unordered_map>

#include "platform/ui/render/combined_hash.h"
#include "platform/ui/render/font_set.h"
#include "platform/ui/render/text_key.h"

namespace platform::ui::text_drawing {
namespace {

struct Key {
  TextKey text;
  // The user-to-device matrix without its translation, and the target's
  // font options: what Pango lays a text out for.
  std::array<double, 4> scale;
  unsigned long fontOptions;
  friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
  std::size_t operator()(const Key& key) const {
    return combinedHash(hashValue(key.text), key.scale[0], key.scale[1], key.scale[2], key.scale[3],
                        key.fontOptions);
  }
};

unsigned long targetFontOptions(cairo_t* cr) {
  const handles::Owned<cairo_font_options_t> options(cairo_font_options_create());
  cairo_surface_get_font_options(cairo_get_target(cr), options.get());
  return cairo_font_options_hash(options.get());
}

}  // namespace

struct TextLayouts::State {
  std::unordered_map<Key, ShapedText, KeyHash> shaped;
};

TextLayouts::TextLayouts() : state_(std::make_unique<State>()) {}

TextLayouts::~TextLayouts() = default;

const ShapedText& TextLayouts::shaped(cairo_t* cr, const std::string& text, const Font& font,
                                      double width, int maxLines, bool strikethrough) {
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  Key key{TextKey(text, font, width, maxLines),
          {matrix.xx, matrix.yx, matrix.xy, matrix.yy},
          targetFontOptions(cr)};
  auto found = state_->shaped.find(key);
  if (found == state_->shaped.end()) {
    // A layout of its own per text: one set up again keeps state
    // (ellipsizing) from the text before.
    const handles::Owned<PangoContext> context(
        pango_font_map_create_context(pango_text::fontMapFor(text)));
    // Brings the context's matrix and font options into Pango before the layout is made, so that
    // the shaping matches what the key records.
    pango_cairo_update_context(cr, context.get());
    pango_text::configureContext(context.get());
    handles::Owned<PangoLayout> layout(pango_layout_new(context.get()));
    pango_text::ShownText shown(std::move(layout), text, font, width, maxLines,
                                pango_text::ShownText::Use::drawing);
    const pango_text::LineBox box = pango_text::lineBox(shown.layout());
    // Both the key and the shown text are moved from here, which is why the line box is measured
    // first. Map entries stay put when the table grows, so references handed out earlier remain
    // valid.
    found = state_->shaped.emplace(std::move(key), ShapedText{std::move(shown), box, std::nullopt})
                .first;
  }
  ShapedText& result = found->second;
  // Filled in on the first struck-through request and then kept. A later plain request gets it
  // too, so callers must go by their own flag.
  if (strikethrough && !result.strike) result.strike = pango_text::strikeLine(result.text.layout());
  return result;
}

}  // namespace platform::ui::text_drawing
