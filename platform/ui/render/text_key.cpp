/*
 * Copies out of a font the parts that a text's cache key holds, and hashes the same six fields
 * that the key's defaulted equality compares.
 */
#include "platform/ui/render/text_key.h"

#include <utility>

#include "platform/ui/render/combined_hash.h"

namespace platform::ui {

TextKey::TextKey(std::string string, const Font& font, double wrapWidth, int lineLimit)
    : text(std::move(string)),
      size(font.size),
      weight(static_cast<int>(font.weight)),
      monospacedDigit(font.monospacedDigit),
      wrap(wrapWidth),
      maxLines(lineLimit) {}

std::size_t hashValue(const TextKey& key) {
  return combinedHash(key.text, key.size, key.weight, key.monospacedDigit, key.wrap, key.maxLines);
}

}  // namespace platform::ui
