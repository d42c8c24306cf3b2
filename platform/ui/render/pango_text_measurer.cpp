#include "platform/ui/render/pango_text_measurer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/ui/geometry.h"
#include "platform/ui/render/font_set.h"
#include "platform/ui/render/handles.h"
#include "platform/ui/render/pango_text.h"
#include "platform/ui/render/shown_text.h"
#include "platform/ui/render/text_key.h"

namespace platform::ui {
namespace {

using pango_text::ShownText;

struct KeyHash {
  std::size_t operator()(const TextKey& key) const { return hashValue(key); }
};

// A cache grows with the distinct texts of a few layouts; past this it starts over.
constexpr std::size_t kCacheLimit = 4096;

}  // namespace

struct PangoTextMeasurer::State {
  // The font maps are the process's; only the contexts are ours: one for
  // the listed families, made at once, and one for each font map that a
  // text which they lack a glyph for is measured with.
  std::unordered_map<PangoFontMap*, handles::Owned<PangoContext>> contexts;
  std::unordered_map<TextKey, TextMeasurement, KeyHash> cache;

  PangoContext* contextOf(PangoFontMap* map) {
    auto& context = contexts[map];
    if (!context) {
      context.reset(pango_font_map_create_context(map));
      pango_text::configureContext(context.get());
    }
    return context.get();
  }
};

PangoTextMeasurer::PangoTextMeasurer() : state_(std::make_unique<State>()) {
  state_->contextOf(pango_text::fontMap());
}

PangoTextMeasurer::~PangoTextMeasurer() = default;

TextMeasurement PangoTextMeasurer::measure(std::string_view text, const Font& font,
                                           std::optional<double> wrapWidth, int maxLines) const {
  if (text.empty() || font.size <= 0) return {};
  maxLines = std::max(0, maxLines);
  TextKey key(std::string(text), font, wrapWidth ? clampLength(*wrapWidth) : -1, maxLines);
  if (const auto found = state_->cache.find(key); found != state_->cache.end())
    return found->second;

  // A fresh layout per text: a reused one keeps state (ellipsizing) between texts.
  const std::string sanitized = pango_text::sanitizedText(text);
  PangoContext* context = state_->contextOf(pango_text::fontMapFor(sanitized));
  const ShownText shown(handles::Owned<PangoLayout>(pango_layout_new(context)), sanitized, font,
                        wrapWidth ? std::optional<double>(key.wrap) : std::nullopt, maxLines,
                        ShownText::Use::measuring);
  int widest = 0;
  for (PangoLayoutLine* line : shown.lines()) {
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    widest = std::max(widest, logical.width);
  }
  TextMeasurement result;
  result.width = static_cast<double>(widest) / PANGO_SCALE;
  // The unit of slack given to the wrap width is not the text's to take.
  if (wrapWidth) result.width = std::min(result.width, key.wrap);
  result.lines = static_cast<int>(shown.lines().size());
  result.truncated = shown.truncated();

  if (state_->cache.size() >= kCacheLimit) state_->cache.clear();
  state_->cache.emplace(std::move(key), result);
  return result;
}

}  // namespace platform::ui
