#include "platform/ui/render/pango_text.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/ui/geometry.h"
#include "platform/ui/render/font_set.h"
#include "platform/ui/render/handles.h"

namespace platform::ui::pango_text {
namespace {

PangoWeight pangoWeight(FontWeight weight) {
  switch (weight) {
    case FontWeight::ultraLight:
      return PANGO_WEIGHT_ULTRALIGHT;
    case FontWeight::thin:
      return PANGO_WEIGHT_THIN;
    case FontWeight::light:
      return PANGO_WEIGHT_LIGHT;
    case FontWeight::regular:
      return PANGO_WEIGHT_NORMAL;
    case FontWeight::medium:
      return PANGO_WEIGHT_MEDIUM;
    case FontWeight::semibold:
      return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::bold:
      return PANGO_WEIGHT_BOLD;
    case FontWeight::heavy:
      return PANGO_WEIGHT_HEAVY;
    case FontWeight::black:
      return PANGO_WEIGHT_ULTRAHEAVY;
  }
  return PANGO_WEIGHT_NORMAL;
}

}  // namespace

void configureContext(PangoContext* context) {
  pango_cairo_context_set_resolution(context, 72);
  const handles::Owned<cairo_font_options_t> options(cairo_font_options_create());
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options.get());
  pango_context_set_round_glyph_positions(context, FALSE);
}

std::string sanitizedText(std::string_view text) {
  const auto length = static_cast<gssize>(std::min<std::size_t>(text.size(), G_MAXSSIZE));
  std::string valid;
  if (g_utf8_validate_len(text.data(), static_cast<gsize>(length), nullptr)) {
    valid = text;
  } else {
    const handles::Owned<char> made(g_utf8_make_valid(text.data(), length));
    valid = made.get();
  }
  // Pango keeps a line separator inside its paragraph, and shows it as a
  // glyph where the paragraph is cut to one line, and a next-line
  // character, vertical tab or form feed as a box with its code; as line
  // breaks (Unicode's mandatory ones, as a line feed is) they cut the text
  // there.
  for (const std::string_view lineBreak : {std::string_view("\u2028"), std::string_view("\u0085"),
                                           std::string_view("\v"), std::string_view("\f")}) {
    for (auto at = valid.find(lineBreak); at != std::string::npos;
         at = valid.find(lineBreak, at + 1))
      valid.replace(at, lineBreak.size(), "\n");
  }
  // Line breaks before the first line of text, and the white space between
  // them, carry nothing to show: the text starts with that line.
  std::size_t lineStart = 0;
  for (const char* at = valid.c_str(); *at; at = g_utf8_next_char(at)) {
    const gunichar character = g_utf8_get_char(at);
    if (character == '\n' || character == '\r' || character == 0x2029) {
      lineStart = static_cast<std::size_t>(g_utf8_next_char(at) - valid.c_str());
    } else if (!g_unichar_isspace(character)) {
      break;
    }
  }
  valid.erase(0, lineStart);
  return valid;
}

int pangoUnits(double points) {
  const double units = std::ceil(clampLength(points) * PANGO_SCALE);
  return static_cast<int>(std::min(units, static_cast<double>(INT_MAX / 2)));
}

void setUpLayout(PangoLayout* layout, const std::string& text, const Font& font,
                 std::optional<double> wrapWidth, int maxLines) {
  const handles::Owned<PangoFontDescription> description(pango_font_description_new());
  pango_font_description_set_family_static(description.get(), kFontFamily);
  pango_font_description_set_weight(description.get(), pangoWeight(font.weight));
  pango_font_description_set_absolute_size(description.get(), std::max(1, pangoUnits(font.size)));
  pango_layout_set_font_description(layout, description.get());

  // The list takes ownership of each attribute inserted into it.
  const handles::Owned<PangoAttrList> attributes(pango_attr_list_new());
  if (font.monospacedDigit)
    pango_attr_list_insert(attributes.get(), pango_attr_font_features_new("tnum 1"));
  pango_layout_set_attributes(layout, attributes.get());

  // Plain text only: never pango_layout_set_markup.
  pango_layout_set_text(layout, text.data(),
                        static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX / 2)));
  if (wrapWidth) {
    // One unit of slack keeps a line exactly as wide as the limit whole.
    pango_layout_set_width(layout, pangoUnits(*wrapWidth) + 1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    if (maxLines > 0) {
      pango_layout_set_height(layout, -maxLines);
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
  } else {
    pango_layout_set_width(layout, -1);
  }
}

LineBox lineBox(PangoLayout* layout) {
  // The face's first font for the layout's context, as its runs of Latin
  // and Chinese have it: its empty glyph's logical box is the font's own.
  const handles::Owned<PangoFont> face(pango_context_load_font(
      pango_layout_get_context(layout), pango_layout_get_font_description(layout)));
  if (!face) return {};
  PangoRectangle logical;
  pango_font_get_glyph_extents(face.get(), PANGO_GLYPH_EMPTY, nullptr, &logical);
  return {-static_cast<double>(logical.y) / PANGO_SCALE,
          static_cast<double>(logical.height) / PANGO_SCALE};
}

StrikeLine strikeLine(PangoLayout* layout) {
  // Read in a context of its own: a layout drawn into a scaled Cairo context
  // (pictures at 2x) reports metrics that put the line near the baseline,
  // which is also where Pango's own strikethrough attribute draws it.
  const handles::Owned<PangoContext> context(pango_font_map_create_context(fontMap()));
  configureContext(context.get());
  const handles::Owned<PangoFontMetrics> metrics(
      pango_context_get_metrics(context.get(), pango_layout_get_font_description(layout), nullptr));
  return {static_cast<double>(pango_font_metrics_get_strikethrough_position(metrics.get())) /
              PANGO_SCALE,
          static_cast<double>(pango_font_metrics_get_strikethrough_thickness(metrics.get())) /
              PANGO_SCALE};
}

}  // namespace platform::ui::pango_text
