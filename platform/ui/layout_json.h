#pragma once

#include "platform/foundation/json_value.h"
#include "platform/ui/layout_node.h"

namespace platform::ui {

// The laid-out tree as JSON, for tests, tools and the widget host:
// {"size", "colorScheme", "renderingMode", "family", "widgetURL", "root"}.
// Each node has "kind" and "frame" ({x, y, width, height}, points), then as
// it applies: "text", "font", "lines", "truncated", "strikethrough",
// "symbol", "shape", "color", "commands" (canvas), "opacity", "hidden"
// (drawn fully transparent), "blendMode", "compositingGroup", "shadow",
// "clip", "allowsHitTesting", "contentShape", "link", "intent" ({type,
// parameters}), "toggle" ({isOn, intent}), "accessibility" ({label, hidden,
// children, selected}), "privacySensitive", "redacted", "children".
// Redacted nodes leave out their text and drawing commands.
platform::foundation::JSONValue layoutJSON(const WidgetLayout& layout);
platform::foundation::JSONValue layoutNodeJSON(const LayoutNode& node);

}  // namespace platform::ui
