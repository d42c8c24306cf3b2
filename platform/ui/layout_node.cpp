/*
 * Turns node kinds and accessibility behaviours into their string names, and decides which nodes
 * stay in a laid-out tree as it is built. A placed child passed to append is checked with
 * hasAttributes; one that carries nothing beyond kind, frame and children is dropped if empty, or
 * dissolved into its children if it is a wrapper.
 */
#include "platform/ui/layout_node.h"

#include <utility>

namespace platform::ui {

std::string_view nodeKindName(NodeKind kind) {
  switch (kind) {
    case NodeKind::widget:
      return "widget";
    case NodeKind::containerBackground:
      return "containerBackground";
    case NodeKind::empty:
      return "empty";
    case NodeKind::vstack:
      return "vstack";
    case NodeKind::hstack:
      return "hstack";
    case NodeKind::zstack:
      return "zstack";
    case NodeKind::spacer:
      return "spacer";
    case NodeKind::text:
      return "text";
    case NodeKind::image:
      return "image";
    case NodeKind::label:
      return "label";
    case NodeKind::shape:
      return "shape";
    case NodeKind::color:
      return "color";
    case NodeKind::canvas:
      return "canvas";
    case NodeKind::geometryReader:
      return "geometryReader";
    case NodeKind::link:
      return "link";
    case NodeKind::button:
      return "button";
    case NodeKind::toggle:
      return "toggle";
    case NodeKind::frame:
      return "frame";
    case NodeKind::padding:
      return "padding";
    case NodeKind::overlay:
      return "overlay";
    case NodeKind::background:
      return "background";
    case NodeKind::group:
      return "group";
  }
  // Serves values outside the enumerators; with no default in the switch, a compiler can warn
  // about a kind without a name.
  return "group";
}

std::string_view accessibilityChildBehaviorName(AccessibilityChildBehavior behavior) {
  switch (behavior) {
    case AccessibilityChildBehavior::ignore:
      return "ignore";
    case AccessibilityChildBehavior::combine:
      return "combine";
    case AccessibilityChildBehavior::contain:
      return "contain";
  }
  return "contain";
}

// A new attribute of LayoutNode has to be counted here too, or append would discard it together
// with the wrapper that carries it.
bool LayoutNode::hasAttributes() const {
  return text || symbol || shape || color || !canvas.empty() || hasDrawingEffects() ||
         !allowsHitTesting || contentShape || link || intent || toggle ||
         !accessibility.isEmpty() || privacySensitive || redacted;
}

void LayoutNode::append(LayoutNode child) {
  const bool wrapper = child.kind == NodeKind::frame || child.kind == NodeKind::padding ||
                       child.kind == NodeKind::overlay || child.kind == NodeKind::background ||
                       child.kind == NodeKind::group;
  if (child.kind == NodeKind::empty && !child.hasAttributes()) return;
  if (wrapper && !child.hasAttributes()) {
    // Frames are in widget coordinates, so the grandchildren move up a level without adjustment,
    // in their drawing order.
    for (auto& grandchild : child.children) children.push_back(std::move(grandchild));
    return;
  }
  children.push_back(std::move(child));
}

}  // namespace platform::ui
