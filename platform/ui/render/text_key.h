#pragma once

// What Pango lays a text out from, as the key of the renderer's caches.

#include <cstddef>
#include <string>

#include "platform/ui/font.h"

namespace platform::ui {

struct TextKey {
  std::string text;
  double size = 0;
  int weight = 0;
  bool monospacedDigit = false;
  double wrap = -1;  // -1: none
  int maxLines = 0;

  TextKey(std::string string, const Font& font, double wrapWidth, int lineLimit);
  friend bool operator==(const TextKey&, const TextKey&) = default;
};

// A hash of every field.
std::size_t hashValue(const TextKey& key);

}  // namespace platform::ui
