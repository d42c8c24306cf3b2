#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/alignment.h"
#include "platform/ui/color.h"
#include "platform/ui/environment.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/layout_answer.h"
#include "platform/ui/layout_context.h"
#include "platform/ui/layout_node.h"

namespace platform::ui {

// One node of an immutable view tree. Layout is proposal and response: a
// parent proposes a size, the node answers the size it wants
// (sizeThatFits), and the parent then places it in a rectangle of that size
// (place), which yields the laid-out tree.
class ViewNode {
 public:
  virtual ~ViewNode() = default;
  // The size this node wants for a proposal.
  Size sizeThatFits(const ProposedSize& proposal, const LayoutContext& context) const {
    return answer(proposal, context).size;
  }
  // The same, with the proposals it holds for. In a pass that keeps a cache,
  // a node that remembers answers is measured once for all the proposals an
  // answer holds for.
  Answer answer(const ProposedSize& proposal, const LayoutContext& context) const {
    if (remembersAnswers_ && context.remembers()) return recall(proposal, context);
    return measure(proposal, context);
  }
  virtual LayoutNode place(const Rect& bounds, const LayoutContext& context) const = 0;
  // How the node stands in a stack; the context matters where the node is
  // built from its environment (a reader).
  // Stacks hand space to higher priorities first.
  virtual double layoutPriority(const LayoutContext&) const { return 0; }
  // The minimum length when this is a spacer, else nothing.
  virtual std::optional<double> spacerMinLength(const LayoutContext&) const { return std::nullopt; }
  // Empty views take no place and no spacing in stacks.
  virtual bool isEmpty(const LayoutContext&) const { return false; }

 protected:
  // `remembersAnswers`: whether a pass keeps this node's answers, worth it
  // where measuring asks several children or measures text, not where it
  // asks one child. A flag of the node rather than a virtual, as every
  // question asks it.
  explicit ViewNode(bool remembersAnswers = false) : remembersAnswers_(remembersAnswers) {}

  // Works out what answer gives; only answer calls it.
  virtual Answer measure(const ProposedSize& proposal, const LayoutContext& context) const = 0;

 private:
  // The answer from the pass's memory, measured and remembered if new.
  Answer recall(const ProposedSize& proposal, const LayoutContext& context) const;

  bool remembersAnswers_;
};

// Places a child in a rectangle made safe first: lengths finite and not
// negative, coordinates finite.
inline LayoutNode placeChild(const ViewNode& child, const Rect& rect,
                             const LayoutContext& context) {
  return child.place({clampCoordinate(rect.x), clampCoordinate(rect.y), clampLength(rect.width),
                      clampLength(rect.height)},
                     context);
}

// The spacing of stacks and labels that give none, and a spacer's default
// minimum length.
inline constexpr double kDefaultSpacing = 8;

struct FixedFrame {
  std::optional<double> width = std::nullopt;
  std::optional<double> height = std::nullopt;
  Alignment alignment = Alignment::center();
};

// Bounds for a flexible frame; kInfinity as a maximum takes all that is offered.
struct FlexibleFrame {
  std::optional<double> minWidth = std::nullopt;
  std::optional<double> idealWidth = std::nullopt;
  std::optional<double> maxWidth = std::nullopt;
  std::optional<double> minHeight = std::nullopt;
  std::optional<double> idealHeight = std::nullopt;
  std::optional<double> maxHeight = std::nullopt;
  Alignment alignment = Alignment::center();
};

// A view: a shared, immutable node. Modifiers return a new view that wraps
// this one; the receiver is left unchanged.
class View {
 public:
  View();             // an empty view
  View(Color color);  // NOLINT(google-explicit-constructor): a colour fills the space it is offered
  explicit View(std::shared_ptr<const ViewNode> node);

  const std::shared_ptr<const ViewNode>& node() const { return node_; }

  // Layout.
  View frame(const FixedFrame& frame) const;
  View frame(const FlexibleFrame& frame) const;
  View padding(const EdgeInsets& insets) const;
  View padding(double length) const { return padding(EdgeInsets::all(length)); }
  // Proposes nothing (asks for the ideal size) along the fixed axes.
  View fixedSize(bool horizontal = true, bool vertical = true) const;
  View layoutPriority(double priority) const;
  View overlay(const View& overlay, Alignment alignment = Alignment::center()) const;
  View background(const View& background, Alignment alignment = Alignment::center()) const;

  // Environment for the subtree.
  View font(const Font& font) const;
  View fontWeight(FontWeight weight) const;
  View fontDesign(FontDesign design) const;
  View monospacedDigit() const;
  View foregroundStyle(const Color& color) const;
  View lineLimit(std::optional<int> lines) const;
  View minimumScaleFactor(double factor) const;
  View multilineTextAlignment(TextAlignment alignment) const;
  View environment(std::function<void(EnvironmentValues&)> change) const;

  // Drawing.
  View opacity(double opacity) const;
  View blendMode(BlendMode mode) const;
  View compositingGroup() const;
  View shadow(const Color& color, double radius, double x = 0, double y = 0) const;
  View clipped(bool antialiased = true) const;

  // Interaction.
  View allowsHitTesting(bool enabled) const;
  // The whole frame takes taps, not only what is drawn.
  View contentShape() const;

  // Accessibility.
  View accessibilityLabel(std::string label) const;
  View accessibilityHidden(bool hidden = true) const;
  View accessibilityElement(AccessibilityChildBehavior children) const;
  View accessibilitySelected(bool selected = true) const;

  // On a widget's content.
  View containerBackground(const View& background, Alignment alignment = Alignment::center()) const;
  // No URL (nothing) leaves the widget without a tap link.
  View widgetURL(std::optional<std::string> url) const;
  View privacySensitive(bool sensitive = true) const;

 protected:
  std::shared_ptr<const ViewNode> node_;
};

// A view with no content.
inline View EmptyView() {
  return View();
}

}  // namespace platform::ui
