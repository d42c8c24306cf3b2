#pragma once

#include <string_view>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/path.h"

namespace platform::ui {

// The named symbols the widgets use, as our own small vector drawings keyed
// by name: "checklist", "lock.fill", "calendar", "plus.circle.fill",
// "checkmark.circle", "sun.max", "chevron.left", "chevron.right", "plus",
// "timer", "play.fill", "stop.fill", "arrow.up.forward.app". A symbol is
// drawn in a box whose size follows the font (100 design units = its point
// size); strokes get heavier with the font's weight.
struct SymbolPart {
  Path path;
  bool stroke = false;  // stroked with round caps and joins, else filled
  FillRule fillRule = FillRule::nonZero;
  double lineWidth = 0;
};

bool isKnownSymbol(std::string_view name);

// The symbol's size in points for a font; an unknown name gets a square.
Size symbolSize(std::string_view name, const Font& font);

// The drawing mapped into `rect` (normally a rectangle of symbolSize).
// An unknown name draws an outlined square, so a missing drawing shows.
std::vector<SymbolPart> symbolParts(std::string_view name, const Font& font, const Rect& rect);

}  // namespace platform::ui
