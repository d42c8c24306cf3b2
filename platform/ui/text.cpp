#include "platform/ui/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/ui/redaction.h"
#include "platform/ui/text_layout.h"

namespace platform::ui {
namespace {

class TextNode final : public ViewNode {
 public:
  // Measuring text is what a pass saves most on.
  explicit TextNode(Text::Content content) : ViewNode(true), content_(std::move(content)) {}

  // Proposals that leave a text the same lines fit it alike, as measurers
  // break a line only where it is wider than the wrap width and cut a text
  // only where it needs more lines than it may show: any height with room
  // for the lines of a text that is not cut, or for as many lines as the
  // height offered; any width no narrower than the text when it shows its
  // lines unwrapped. (The lines a height holds grow with the height, so a
  // range between two heights that hold as many is safe.) A text that may
  // shrink holds for its proposal only: a smaller font has other widths and
  // line heights.
  Answer measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    const ProposedSize offer = proposal.clamped();
    const EnvironmentValues& env = context.env();
    const bool shrinks = env.minimumScaleFactor < 1;
    const bool wraps = offer.width && std::isfinite(*offer.width);
    if (wraps && !shrinks) {
      // Most offers leave a text as it is unwrapped: measured once.
      const Answer unwrapped = answer(ProposedSize::unspecified(), context);
      if (unwrapped.holdsFor(proposal)) return unwrapped;
    }
    const FittedText fitted = fit(offer, context);
    Answer result = Answer::only(fitted.size, proposal);
    if (shrinks) return result;
    const double lineHeight = env.resolvedFont().lineHeight();
    const int limit = env.lineLimit.value_or(0);
    const std::optional<double> height =
        offer.height && std::isfinite(*offer.height) ? offer.height : std::nullopt;
    if (fitted.truncated) {
      const int lines = linesForHeight(height, lineHeight, limit);
      if (lines == limit) {
        // As many as it may show at all: no height, or room for all of them.
        const double low = limit == 0 ? kInfinity : limit == 1 ? -kInfinity : limit * lineHeight;
        result.height = {height ? std::min(low, *height) : low, kInfinity, true};
      } else {
        // Short of the next line by more than the slack linesForHeight allows.
        result.height = {lines == 1 ? -kInfinity : std::min(lines * lineHeight, *height),
                         std::max((lines + 1) * lineHeight - 1e-5, *height), false};
      }
      return result;
    }
    const double low = fitted.lines <= 1 ? -kInfinity : fitted.lines * lineHeight;
    result.height = {height ? std::min(low, *height) : low, kInfinity, true};
    if (!wraps) result.width = {fitted.size.width, kInfinity, true};
    return result;
  }

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    const EnvironmentValues& env = context.env();
    const FittedText fitted = fit(ProposedSize::of(bounds.size()), context);
    LayoutNode node;
    node.kind = NodeKind::text;
    node.frame = bounds;
    node.color = env.resolvedForeground();
    node.text = TextContent{textAt(content_, env.displayDate),
                            fitted.font,
                            fitted.lines,
                            fitted.truncated,
                            content_.strikethrough,
                            content_.strikethroughColor,
                            env.multilineTextAlignment,
                            std::nullopt};
    if (content_.timer)
      node.text->timer = TimerContent{content_.timer->end, content_.timer->countsDown};
    redactContent(node, env);
    return node;
  }

 private:
  FittedText fit(const ProposedSize& proposal, const LayoutContext& context) const {
    const EnvironmentValues& env = context.env();
    // Placing re-measures at the width measured before; a hair of slack keeps
    // rounding from breaking a line that fitted.
    ProposedSize offer = proposal;
    if (offer.width && std::isfinite(*offer.width)) *offer.width += 1e-3;
    FittedText fitted =
        fitText(textAt(content_, env.displayDate), env.resolvedFont(), offer,
                env.lineLimit.value_or(0), env.minimumScaleFactor, *context.measurer);
    if (proposal.width && std::isfinite(*proposal.width)) {
      fitted.size.width = std::min(fitted.size.width, *proposal.width);
    }
    return fitted;
  }

  Text::Content content_;
};

std::string clockText(double seconds, bool showsHours) {
  const double clamped = std::clamp(std::ceil(seconds), 0.0, 1e9);
  const auto total = static_cast<long long>(clamped);
  std::array<char, 64> buffer{};
  if (showsHours && total >= 3600) {
    std::snprintf(buffer.data(), buffer.size(), "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  } else {
    std::snprintf(buffer.data(), buffer.size(), "%lld:%02lld", total / 60, total % 60);
  }
  return buffer.data();
}

}  // namespace

std::string textAt(const Text::Content& content, double displayDate) {
  if (!content.timer) return content.text;
  const auto& timer = *content.timer;
  if (!std::isfinite(timer.start) || !std::isfinite(timer.end) || !std::isfinite(displayDate)) {
    return clockText(0, timer.showsHours);
  }
  const double length = std::max(0.0, timer.end - timer.start);
  const double seconds = timer.countsDown ? timer.end - displayDate : displayDate - timer.start;
  return clockText(std::clamp(seconds, 0.0, length), timer.showsHours);
}

Text::Text(std::string content)
    : Text(Content{std::move(content), false, std::nullopt, std::nullopt}) {}

Text::Text(Content content)
    : View(std::make_shared<TextNode>(content)), content_(std::move(content)) {}

Text Text::timer(double start, double end, bool countsDown, bool showsHours) {
  Content content;
  content.timer = Content::Timer{start, end, countsDown, showsHours};
  return Text(std::move(content));
}

Text Text::strikethrough(bool active, std::optional<Color> color) const {
  Content content = content_;
  content.strikethrough = active;
  content.strikethroughColor = color;
  return Text(std::move(content));
}

}  // namespace platform::ui
