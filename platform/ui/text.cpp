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
  explicit TextNode(Text::Content content) : content_(std::move(content)) {}

  Size sizeThatFits(const ProposedSize& proposal, const LayoutContext& context) const override {
    return fit(proposal.clamped(), context).size;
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
