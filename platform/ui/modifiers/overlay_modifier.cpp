#include "platform/ui/modifiers/modifier_node.h"

namespace platform::ui {
namespace {

// A secondary view sized to the primary one (offered its size and aligned in
// its frame), drawn behind it (background) or over it (overlay). Only the
// primary view decides the size.
class LayeredNode final : public ModifierNode {
 public:
  LayeredNode(std::shared_ptr<const ViewNode> child, std::shared_ptr<const ViewNode> layer,
              Alignment alignment, bool behind)
      : ModifierNode(std::move(child)),
        layer_(std::move(layer)),
        alignment_(alignment),
        behind_(behind) {}

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    LayoutNode content = ModifierNode::place(bounds, context);
    const LayoutContext nested = context.nested();
    const Size size = layer_->sizeThatFits(ProposedSize::of(bounds.size()), nested);
    LayoutNode layer = placeChild(*layer_, alignedRect(size, bounds, alignment_), nested);
    LayoutNode node;
    node.kind = behind_ ? NodeKind::background : NodeKind::overlay;
    node.frame = bounds;
    if (behind_) node.append(std::move(layer));
    node.append(std::move(content));
    if (!behind_) node.append(std::move(layer));
    return node;
  }

 private:
  std::shared_ptr<const ViewNode> layer_;
  Alignment alignment_;
  bool behind_;
};

}  // namespace

View View::overlay(const View& overlay, Alignment alignment) const {
  return View(std::make_shared<LayeredNode>(node_, overlay.node(), alignment, false));
}

View View::background(const View& background, Alignment alignment) const {
  return View(std::make_shared<LayeredNode>(node_, background.node(), alignment, true));
}

}  // namespace platform::ui
