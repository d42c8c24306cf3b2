/*
 * Provides the nodes behind symbols and labels. A symbol takes its size from its name and the
 * inherited font, then carries that font and the foreground into the placed node. A label is a
 * horizontal stack of a symbol and a text under a thin wrapper, which leaves measuring and placing
 * to the stack.
 */
#include "platform/ui/image.h"

#include "platform/ui/redaction.h"
#include "platform/ui/stack.h"
#include "platform/ui/symbols.h"
#include "platform/ui/text.h"

namespace platform::ui {
namespace {

class SymbolNode final : public ViewNode {
 public:
  explicit SymbolNode(std::string name) : name_(std::move(name)) {}

  // As large as its font, whatever it is offered.
  Answer measure(const ProposedSize&, const LayoutContext& context) const override {
    // The proposal plays no part in the size, so one remembered answer serves them all.
    return Answer::always(symbolSize(name_, context.env().resolvedFont()));
  }

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    const EnvironmentValues& env = context.env();
    LayoutNode node;
    node.kind = NodeKind::image;
    node.frame = bounds;
    node.symbol = SymbolContent{name_, env.resolvedFont()};
    node.color = env.resolvedForeground();
    redactContent(node, env);
    return node;
  }

 private:
  std::string name_;
};

// Lays out as its stack, and shows up as one label in the tree.
class LabelNode final : public ViewNode {
 public:
  explicit LabelNode(std::shared_ptr<const ViewNode> stack) : stack_(std::move(stack)) {}

  Answer measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    // The label may itself stand in a stack; nested() keeps that outer axis from reaching the
    // inner one.
    return stack_->answer(proposal, context.nested());
  }

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    LayoutNode node = stack_->place(bounds, context.nested());
    // Renaming the stack's own node adds no extra level to the tree.
    node.kind = NodeKind::label;
    return node;
  }

 private:
  std::shared_ptr<const ViewNode> stack_;
};

}  // namespace

Image::Image(std::string systemName) : View(std::make_shared<SymbolNode>(std::move(systemName))) {}

Label::Label(std::string title, std::string systemImage)
    : View(std::make_shared<LabelNode>(
          HStack(VerticalAlignment::center, kLabelSpacing,
                 {Image(std::move(systemImage)), Text(std::move(title))})
              .node())) {}

}  // namespace platform::ui
