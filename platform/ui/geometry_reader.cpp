#include "platform/ui/geometry_reader.h"

namespace platform::ui {
namespace {

constexpr double kIdealReaderLength = 10;

class GeometryReaderNode final : public ViewNode {
 public:
  explicit GeometryReaderNode(std::function<View(Size)> content) : content_(std::move(content)) {}

  Size sizeThatFits(const ProposedSize& proposal, const LayoutContext&) const override {
    return proposal.clamped().replacingUnspecified({kIdealReaderLength, kIdealReaderLength});
  }

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    LayoutNode node;
    node.kind = NodeKind::geometryReader;
    node.frame = bounds;
    if (!content_) return node;
    const View content = content_(bounds.size());
    const LayoutContext nested = context.nested();
    const Size size = content.node()->sizeThatFits(ProposedSize::of(bounds.size()), nested);
    node.append(placeChild(*content.node(), {bounds.x, bounds.y, size.width, size.height}, nested));
    return node;
  }

 private:
  std::function<View(Size)> content_;
};

class EnvironmentReaderNode final : public ViewNode {
 public:
  explicit EnvironmentReaderNode(std::function<View(const EnvironmentValues&)> content)
      : content_(std::move(content)) {}

  Size sizeThatFits(const ProposedSize& proposal, const LayoutContext& context) const override {
    return build(context).node()->sizeThatFits(proposal, context);
  }
  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    return build(context).node()->place(bounds, context);
  }
  // Spacers and priorities cannot depend on the environment here.

 private:
  View build(const LayoutContext& context) const {
    return content_ ? content_(context.env()) : View();
  }

  std::function<View(const EnvironmentValues&)> content_;
};

}  // namespace

GeometryReader::GeometryReader(std::function<View(Size)> content)
    : View(std::make_shared<GeometryReaderNode>(std::move(content))) {}

EnvironmentReader::EnvironmentReader(std::function<View(const EnvironmentValues&)> content)
    : View(std::make_shared<EnvironmentReaderNode>(std::move(content))) {}

}  // namespace platform::ui
