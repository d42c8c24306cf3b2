#include "platform/ui/render/text_layouts.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <array>
#include <functional>
#include <unordered_map>

namespace platform::ui::text_drawing {
namespace {

struct Key {
  std::string text;
  double size;
  int weight;
  bool monospacedDigit;
  double width;
  int maxLines;
  // The user-to-device matrix without its translation, and the target's
  // font options: what Pango lays a text out for.
  std::array<double, 4> scale;
  unsigned long fontOptions;
  friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
  std::size_t operator()(const Key& key) const {
    std::size_t hash = std::hash<std::string>()(key.text);
    const auto mix = [&hash](std::size_t value) {
      hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    };
    mix(std::hash<double>()(key.size));
    mix(std::hash<int>()(key.weight));
    mix(std::hash<bool>()(key.monospacedDigit));
    mix(std::hash<double>()(key.width));
    mix(std::hash<int>()(key.maxLines));
    for (const double part : key.scale) mix(std::hash<double>()(part));
    mix(key.fontOptions);
    return hash;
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
  Key key{text,
          font.size,
          static_cast<int>(font.weight),
          font.monospacedDigit,
          width,
          maxLines,
          {matrix.xx, matrix.yx, matrix.xy, matrix.yy},
          targetFontOptions(cr)};
  auto found = state_->shaped.find(key);
  if (found == state_->shaped.end()) {
    // A layout of its own per text: one set up again keeps state
    // (ellipsizing) from the text before.
    handles::Owned<PangoLayout> layout(pango_cairo_create_layout(cr));
    pango_text::configureContext(pango_layout_get_context(layout.get()));
    pango_layout_context_changed(layout.get());
    pango_text::setUpLayout(layout.get(), text, font, width, maxLines);
    found =
        state_->shaped.emplace(std::move(key), ShapedText{std::move(layout), std::nullopt}).first;
  }
  ShapedText& result = found->second;
  if (strikethrough && !result.strike) result.strike = pango_text::strikeLine(result.layout.get());
  return result;
}

}  // namespace platform::ui::text_drawing
