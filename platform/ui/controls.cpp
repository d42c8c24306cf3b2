/*
 * Makes links, buttons and toggles from one node class that lays out as its content and is then
 * marked with what a tap does. A toggle gets its content by running its style; the default style
 * puts a Button inside, so the toggle's node and the button's node within it both carry the same
 * intent.
 */
#include "platform/ui/controls.h"

#include "platform/ui/shape.h"
#include "platform/ui/spacer.h"
#include "platform/ui/stack.h"

namespace platform::ui {
namespace {

// Lays out as its content; the node it places carries what a tap does.
class ControlNode final : public ViewNode {
 public:
  ControlNode(NodeKind kind, std::shared_ptr<const ViewNode> content,
              std::function<void(LayoutNode&)> mark)
      : kind_(kind), content_(std::move(content)), mark_(std::move(mark)) {}

  Answer measure(const ProposedSize& proposal, const LayoutContext& context) const override {
    return content_->answer(proposal, context.nested());
  }

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    LayoutNode node;
    node.kind = kind_;
    node.frame = bounds;
    node.append(placeChild(*content_, bounds, context.nested()));
    // Called without a check, so each control must pass a non-empty function. It marks the
    // control's own node, not the child appended above.
    mark_(node);
    return node;
  }

  // Passes on the content's priority, so wrapping a view in a control does not hide it from the
  // parent.
  double layoutPriority(const LayoutContext& context) const override {
    return content_->layoutPriority(context.nested());
  }

 private:
  NodeKind kind_;
  std::shared_ptr<const ViewNode> content_;
  std::function<void(LayoutNode&)> mark_;
};

View defaultToggleStyle(const ToggleConfiguration& configuration) {
  const Color track = configuration.isOn ? Color::primary() : Color::tertiaryFill();
  // The padding keeps the knob off the track's edge: of the switch's 15 points of height, 15 - 2 x
  // 2 = 11 are left for it.
  const View knob = Circle().fill(Color::white()).padding(2);
  const View toggleSwitch = Capsule().fill(track).overlay(
      knob, configuration.isOn ? Alignment::trailing() : Alignment::leading());
  return HStack(
      VerticalAlignment::center, std::nullopt,
      {configuration.label, Spacer(),
       Button(configuration.intent, toggleSwitch.frame(FixedFrame{26, 15, Alignment::center()}))});
}

}  // namespace

Link::Link(std::string url, const View& label)
    : View(std::make_shared<ControlNode>(
          NodeKind::link, label.node(),
          [url = std::move(url)](LayoutNode& node) { node.link = url; })) {}

Button::Button(IntentValue intent, const View& label)
    : View(std::make_shared<ControlNode>(
          NodeKind::button, label.node(),
          [intent = std::move(intent)](LayoutNode& node) { node.intent = intent; })) {}

// The style runs here, once, and an empty one falls back to the default. The base class is
// initialised before the members, so the configuration and the marking lambda have copied the
// intent before it is moved into intent_.
Toggle::Toggle(bool isOn, IntentValue intent, const View& label, ToggleStyle style)
    : View(std::make_shared<ControlNode>(
          NodeKind::toggle,
          (style ? style : defaultToggleStyle)(ToggleConfiguration{isOn, label, intent}).node(),
          [isOn, intent](LayoutNode& node) {
            node.toggle = ToggleState{isOn, intent};
          })),
      isOn_(isOn),
      intent_(std::move(intent)),
      label_(label) {}

// The content is fixed at construction, so a new style means building a new toggle from the kept
// state, intent and label.
Toggle Toggle::toggleStyle(ToggleStyle style) const {
  return Toggle(isOn_, intent_, label_, std::move(style));
}

}  // namespace platform::ui
