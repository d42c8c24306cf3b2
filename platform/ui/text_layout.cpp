/*
 * Fits a text to an offered size by turning the offer into a wrap width and a line count and
 * asking the measurer. If the text is cut and may shrink, fitText searches for a larger scale that
 * still fits, measuring anew at each step.
 */
#include "platform/ui/text_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::ui {
namespace {

// Keeps a measurement with the font it was made in, as the result needs both.
struct Attempt {
  TextMeasurement measurement;
  Font font;
};

}  // namespace

int linesForHeight(std::optional<double> height, double lineHeight, int maxLines) {
  if (!height || std::isinf(*height) || lineHeight <= 0) return maxLines;
  // A text always shows at least one line, whatever height it is offered.
  const double fit = std::floor((clampLength(*height) + 1e-6) / lineHeight);
  const int byHeight = static_cast<int>(std::clamp(fit, 1.0, 100000.0));
  return maxLines > 0 ? std::min(maxLines, byHeight) : byHeight;
}

FittedText fitText(std::string_view text, const Font& font, const ProposedSize& proposal,
                   int maxLines, double minimumScaleFactor, const TextMeasurer& measurer) {
  FittedText result;
  result.font = font;
  if (text.empty() || font.size <= 0) return result;

  std::optional<double> wrap;
  if (proposal.width && !std::isinf(*proposal.width)) wrap = clampLength(*proposal.width);
  const auto attempt = [&](const Font& candidate) {
    // Counted anew for each candidate, as a smaller font has lower lines and more of them may fit.
    const int lines = linesForHeight(proposal.height, candidate.lineHeight(), maxLines);
    return Attempt{measurer.measure(text, candidate, wrap, lines), candidate};
  };

  Attempt best = attempt(font);
  const double minimum =
      std::isfinite(minimumScaleFactor) ? std::clamp(minimumScaleFactor, 0.01, 1.0) : 1.0;
  if (best.measurement.truncated && minimum < 1) {
    const Attempt smallest = attempt(font.scaled(minimum));
    if (smallest.measurement.truncated) {
      best = smallest;
    } else {
      // The largest scale at which nothing is cut, to a few hundredths.
      double low = minimum, high = 1;
      best = smallest;
      // low is a scale known to fit and best is its attempt, so the loop can end at any step.
      // Seven halvings narrow a range of 0.5 to about 0.004.
      for (int step = 0; step < 7; ++step) {
        const double middle = (low + high) / 2;
        const Attempt candidate = attempt(font.scaled(middle));
        if (candidate.measurement.truncated) {
          high = middle;
        } else {
          low = middle;
          best = candidate;
        }
      }
    }
  }

  const TextMeasurement& m = best.measurement;
  result.font = best.font;
  result.lines = m.lines;
  result.truncated = m.truncated;
  const double width = clampLength(m.width);
  result.size = {wrap ? std::min(width, *wrap) : width,
                 clampLength(m.lines * best.font.lineHeight())};
  return result;
}

}  // namespace platform::ui
