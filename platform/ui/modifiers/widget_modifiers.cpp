#include "platform/ui/modifiers/modifier_node.h"

namespace platform::ui {
namespace {

// Hands the widget's background up to the host, which paints it edge to
// edge behind the content; the content itself is unchanged.
class ContainerBackgroundNode final : public ModifierNode {
 public:
  ContainerBackgroundNode(std::shared_ptr<const ViewNode> child,
                          std::shared_ptr<const ViewNode> background, Alignment alignment)
      : ModifierNode(std::move(child)), background_(std::move(background)), alignment_(alignment) {}

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    if (context.preferences && !context.preferences->containerBackground) {
      // The host paints the background as it is: a privacy marking around
      // the content covers the content only.
      EnvironmentValues environment = context.env();
      environment.privacySensitive = false;
      context.preferences->containerBackground =
          WidgetPreferences::Background{background_, alignment_, std::move(environment)};
    }
    return ModifierNode::place(bounds, context);
  }

 private:
  std::shared_ptr<const ViewNode> background_;
  Alignment alignment_;
};

class WidgetURLNode final : public ModifierNode {
 public:
  WidgetURLNode(std::shared_ptr<const ViewNode> child, std::optional<std::string> url)
      : ModifierNode(std::move(child)), url_(std::move(url)) {}

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    if (context.preferences && !context.preferences->widgetURL)
      context.preferences->widgetURL = url_;
    return ModifierNode::place(bounds, context);
  }

 private:
  std::optional<std::string> url_;
};

}  // namespace

View View::containerBackground(const View& background, Alignment alignment) const {
  return View(std::make_shared<ContainerBackgroundNode>(node_, background.node(), alignment));
}

View View::widgetURL(std::optional<std::string> url) const {
  return View(std::make_shared<WidgetURLNode>(node_, std::move(url)));
}

View View::privacySensitive(bool sensitive) const {
  if (!sensitive) return *this;
  // Marks the subtree; where the host hides private data its content is
  // redacted (see redaction.h).
  return attributeModifier(
      environment([](EnvironmentValues& values) { values.privacySensitive = true; }), nullptr,
      [](LayoutNode& node) { node.privacySensitive = true; });
}

}  // namespace platform::ui
