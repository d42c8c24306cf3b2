/*
 * Passes settings such as font, colour and line limit down to a subtree by changing the
 * environment its nodes are measured and placed with. The public modifiers clean up their argument
 * and wrap the view in an EnvironmentNode holding a small change function. Each layout query then
 * goes through within, which applies the change and hands the child the new context. Outer changes
 * run before inner ones, so the setting nearest to the content wins.
 */
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/ui/layout_cache.h"
#include "platform/ui/modifiers/modifier_node.h"

namespace platform::ui {
namespace {

// Changes the environment of its subtree.
class EnvironmentNode final : public ModifierNode {
 public:
  // Deriving the environment costs a look-up of its own, so answers are
  // kept.
  EnvironmentNode(std::shared_ptr<const ViewNode> child,
                  std::function<void(EnvironmentValues&)> change)
      : ModifierNode(std::move(child), true), change_(std::move(change)) {}

  // All the overrides go through the same derived context; one that skipped it would let, say, a
  // text be measured in one font and placed in another.
  Answer measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    return within(context, [&](const LayoutContext& inner) {
      return ModifierNode::measure(proposal, inner);
    });
  }
  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    return within(context,
                  [&](const LayoutContext& inner) { return ModifierNode::place(bounds, inner); });
  }
  double layoutPriority(const LayoutContext& context) const override {
    return within(context,
                  [&](const LayoutContext& inner) { return ModifierNode::layoutPriority(inner); });
  }
  std::optional<double> spacerMinLength(const LayoutContext& context) const override {
    return within(context,
                  [&](const LayoutContext& inner) { return ModifierNode::spacerMinLength(inner); });
  }
  bool isEmpty(const LayoutContext& context) const override {
    return within(context,
                  [&](const LayoutContext& inner) { return ModifierNode::isEmpty(inner); });
  }

 private:
  // Runs `use` with the subtree's context. A pass with a cache derives the
  // changed environment once and keeps it; without one, a copy lives here.
  template <typename Use>
  std::invoke_result_t<const Use&, const LayoutContext&> within(const LayoutContext& context,
                                                                const Use& use) const {
    if (context.remembers()) return use(context.cache->derive(context, *this, change_));
    // The copy keeps the change from reaching siblings, which share the caller's environment.
    // `inner` points at this local, so a result of `use` must not hold on to the context.
    EnvironmentValues values = context.env();
    change_(values);
    LayoutContext inner = context;
    inner.environment = &values;
    return use(inner);
  }

  // Can run several times in one layout, so it should depend only on its captures and the values
  // given; otherwise measuring and placing could disagree.
  std::function<void(EnvironmentValues&)> change_;
};

}  // namespace

View View::environment(std::function<void(EnvironmentValues&)> change) const {
  return View(std::make_shared<EnvironmentNode>(node_, std::move(change)));
}

// Order matters: in `v.font(f).fontWeight(w)` the weight is set first and then reset by the inner
// font, while `v.fontWeight(w).font(f)` keeps it.
View View::font(const Font& font) const {
  // A font set here replaces the weight and design inherited from above.
  return environment([font](EnvironmentValues& values) {
    values.font = font;
    values.fontWeight.reset();
    values.fontDesign.reset();
  });
}

View View::fontWeight(FontWeight weight) const {
  return environment([weight](EnvironmentValues& values) { values.fontWeight = weight; });
}

View View::fontDesign(FontDesign design) const {
  return environment([design](EnvironmentValues& values) { values.fontDesign = design; });
}

View View::monospacedDigit() const {
  return environment([](EnvironmentValues& values) { values.monospacedDigit = true; });
}

View View::foregroundStyle(const Color& color) const {
  return environment([color](EnvironmentValues& values) { values.foregroundStyle = color; });
}

View View::lineLimit(std::optional<int> lines) const {
  // A limit of 0 or -3 becomes 1; an absent one passes through and lifts a limit inherited from
  // above.
  if (lines && *lines < 1) lines = 1;
  return environment([lines](EnvironmentValues& values) { values.lineLimit = lines; });
}

View View::minimumScaleFactor(double factor) const {
  // Checked before clamping because std::clamp would let NaN through: NaN and infinity give 1,
  // while 0 gives 0.01.
  const double value = std::isfinite(factor) ? std::clamp(factor, 0.01, 1.0) : 1.0;
  return environment([value](EnvironmentValues& values) { values.minimumScaleFactor = value; });
}

View View::multilineTextAlignment(TextAlignment alignment) const {
  return environment(
      [alignment](EnvironmentValues& values) { values.multilineTextAlignment = alignment; });
}

}  // namespace platform::ui
