#pragma once

#include <memory>

#include "platform/ui/text_measurer.h"

namespace platform::ui {

// Text widths from Pango with the Noto CJK font at 72 dpi (one point per
// unit), without hinting, so that measuring and drawing agree at any scale.
// Results are cached per measurer. Not thread-safe: one per thread.
class PangoTextMeasurer final : public TextMeasurer {
 public:
  PangoTextMeasurer();
  ~PangoTextMeasurer() override;
  PangoTextMeasurer(const PangoTextMeasurer&) = delete;
  PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

  TextMeasurement measure(std::string_view text, const Font& font, std::optional<double> wrapWidth,
                          int maxLines) const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::ui
