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
  // The font map is the process's; only the context is ours.
  handles::Owned<PangoContext> context{pango_font_map_create_context(pango_text::fontMap())};
  std::unordered_map<TextKey, TextMeasurement, KeyHash> cache;
};

PangoTextMeasurer::PangoTextMeasurer() : state_(std::make_unique<State>()) {
  pango_text::configureContext(state_->context.get());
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
  const ShownText shown(handles::Owned<PangoLayout>(pango_layout_new(state_->context.get())),
                        pango_text::sanitizedText(text), font,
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
