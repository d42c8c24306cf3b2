/*
 * Finds what a tap runs by walking the placed tree front to back. Each visit reports two things,
 * whether something drawn took the tap and which link or intent answers it, so plain content stops
 * the search and can still gain a target from an ancestor as the recursion returns. The widget's
 * URL is the fallback when no target was found.
 */
#include "platform/ui/hit_testing.h"

namespace platform::ui {
namespace {

struct Hit {
  bool taken = false;  // something drawn took the tap
  std::optional<HitTarget> target;
};

std::optional<HitTarget> action(const LayoutNode& node) {
  if (node.link) return HitTarget{HitTarget::Kind::link, *node.link, std::nullopt};
  if (node.intent) return HitTarget{HitTarget::Kind::intent, {}, node.intent};
  return std::nullopt;
}

bool drawsSomething(const LayoutNode& node) {
  if (node.contentShape) return true;
  switch (node.kind) {
    case NodeKind::text:
    case NodeKind::image:
    case NodeKind::shape:
    case NodeKind::canvas:
      return true;
    case NodeKind::color:
      return node.color && !node.color->isInvisible();
    default:
      return false;
  }
}

Hit visit(const LayoutNode& node, Point point) {
  if (!node.allowsHitTesting || node.opacity <= 0) return {};
  if (node.clip && !node.frame.contains(point)) return {};
  for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
    Hit hit = visit(*child, point);
    if (hit.taken) {
      // An ancestor fills in only a missing target, so with a button inside a link the button's
      // intent wins.
      if (!hit.target) hit.target = action(node);
      return hit;
    }
  }
  // The frame is tested only here, because children may reach outside it unless the node clips.
  if (drawsSomething(node) && node.frame.contains(point)) return {true, action(node)};
  return {};
}

}  // namespace

std::optional<HitTarget> hitTest(const WidgetLayout& layout, Point point) {
  const Hit hit = visit(layout.root, point);
  if (hit.target) return hit.target;
  if (layout.widgetURL && Rect{0, 0, layout.size.width, layout.size.height}.contains(point)) {
    return HitTarget{HitTarget::Kind::widgetURL, *layout.widgetURL, std::nullopt};
  }
  return std::nullopt;
}

}  // namespace platform::ui
