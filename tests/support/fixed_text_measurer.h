#pragma once

#include "platform/ui/text_measurer.h"

namespace plenda::testing {

// A text measurer with round numbers for layout tests: an ASCII character is
// half the font size wide, any other character the full size; lines break
// between any two characters and at '\n'; a cut line ends in "…" (one size
// wide) within the wrap width, a line cut at '\n' too.
class FixedTextMeasurer final : public platform::ui::TextMeasurer {
 public:
  platform::ui::TextMeasurement measure(std::string_view text, const platform::ui::Font& font,
                                        std::optional<double> wrapWidth,
                                        int maxLines) const override;
  // How often measure was called (to check caching and re-measuring).
  mutable int calls = 0;
};

}  // namespace plenda::testing
