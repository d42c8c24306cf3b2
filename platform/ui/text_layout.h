#pragma once

#include <string_view>

#include "platform/ui/environment.h"
#include "platform/ui/geometry.h"
#include "platform/ui/text_measurer.h"

namespace platform::ui {

// How a text fits an offer: its size, the font it ends up in (shrunk down to
// the minimum scale factor when it would not fit otherwise), its lines and
// whether it is cut. Shared by text views and canvases.
struct FittedText {
  Size size;
  Font font;
  int lines = 0;
  bool truncated = false;
};

// How many lines of a font's line height an offered height holds: always at
// least one, at most maxLines (0: no limit), and maxLines when the height is
// absent or infinite.
int linesForHeight(std::optional<double> height, double lineHeight, int maxLines);

// maxLines 0 means no limit besides the offered height.
FittedText fitText(std::string_view text, const Font& font, const ProposedSize& proposal,
                   int maxLines, double minimumScaleFactor, const TextMeasurer& measurer);

}  // namespace platform::ui
