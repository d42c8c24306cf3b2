#include "platform/ui/geometry_reader.h"

#include "platform/ui/layout_cache.h"

namespace platform::ui {
namespace {

constexpr double kIdealReaderLength = 10;

// Readers build their content during layout, with new nodes each time. A
// pass with a cache builds it once per reader and environment or size and
// keeps it, so its nodes are measured once too.

class GeometryReaderNode final : public ViewNode {
 public:
  explicit GeometryReaderNode(std::function<View(Size)> content) : content_(std::move(content)) {}

  Answer measure(const ProposedSize& proposal, const LayoutContext&) const override {
    return Answer::only(
        proposal.clamped().replacingUnspecified({kIdealReaderLength, kIdealReaderLength}),
        proposal);
  }

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    LayoutNode node;
    node.kind = NodeKind::geometryReader;
    node.frame = bounds;
    if (!content_) return node;
    const auto build = [&] { return content_(bounds.size()); };
    const View content =
        context.remembers() ? context.cache->content(*this, bounds.size(), build) : build();
    const LayoutContext nested = context.nested();
    const Size size = content.node()->sizeThatFits(ProposedSize::of(bounds.size()), nested);
    node.append(placeChild(*content.node(), {bounds.x, bounds.y, size.width, size.height}, nested));
    return node;
  }

 private:
  std::function<View(Size)> content_;
};

// Stands where it is exactly as its content would, in a stack too.
class EnvironmentReaderNode final : public ViewNode {
 public:
  // Finding the content costs a look-up of its own, so answers are kept.
  explicit EnvironmentReaderNode(std::function<View(const EnvironmentValues&)> content)
      : ViewNode(true), content_(std::move(content)) {}

  Answer measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    return content(context).node()->answer(proposal, context);
  }
  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    return content(context).node()->place(bounds, context);
  }
  double layoutPriority(const LayoutContext& context) const override {
    return content(context).node()->layoutPriority(context);
  }
  std::optional<double> spacerMinLength(const LayoutContext& context) const override {
    return content(context).node()->spacerMinLength(context);
  }
  bool isEmpty(const LayoutContext& context) const override {
    return content(context).node()->isEmpty(context);
  }

 private:
  View content(const LayoutContext& context) const {
    const auto build = [&] { return content_ ? content_(context.env()) : View(); };
    return context.remembers() ? context.cache->content(*this, *context.environmentId, build)
                               : build();
  }

  std::function<View(const EnvironmentValues&)> content_;
};

}  // namespace

GeometryReader::GeometryReader(std::function<View(Size)> content)
    : View(std::make_shared<GeometryReaderNode>(std::move(content))) {}

EnvironmentReader::EnvironmentReader(std::function<View(const EnvironmentValues&)> content)
    : View(std::make_shared<EnvironmentReaderNode>(std::move(content))) {}

}  // namespace platform::ui
