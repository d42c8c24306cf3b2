#pragma once

#include <optional>
#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/intent_value.h"
#include "platform/ui/layout_node.h"

namespace platform::ui {

// What a tap runs.
struct HitTarget {
  enum class Kind { link, intent, widgetURL };
  Kind kind = Kind::widgetURL;
  std::string url;  // link and widgetURL
  std::optional<IntentValue> intent;
  friend bool operator==(const HitTarget&, const HitTarget&) = default;
};

// The link or intent a tap at `point` (widget coordinates, points) runs: the
// frontmost drawn element under the point (text, symbol, shape, visible
// colour, canvas, or a frame marked as a content shape) takes the tap, and
// its nearest enclosing link or button answers it. Subtrees that do not
// allow hit testing, are fully transparent or are clipped away at the point
// let the tap through to what lies behind. A tap that no link or button
// takes opens the widget's URL; without one it does nothing.
std::optional<HitTarget> hitTest(const WidgetLayout& layout, Point point);

}  // namespace platform::ui
