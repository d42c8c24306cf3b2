#pragma once

#include "platform/foundation/json_value.h"
#include "platform/ui/intent_value.h"
#include "platform/ui/layout_node.h"

namespace platform::ui {

// The laid-out tree as JSON, for tests, tools and the widget host:
// {"size", "colorScheme", "renderingMode", "family", "timeZone", "locale",
// "widgetURL", "root"} (the zone and locale when the host set them).
// Each node has "kind" and "frame" ({x, y, width, height}, points), then as
// it applies: "text", "font", "lines", "truncated", "strikethrough",
// "alignment" (a text's multi-line alignment when not leading), "timer" (a
// live timer text: {countsDown, end} in milliseconds since 1970; its "text"
// is its reading at the display date), "symbol", "shape", "color",
// "commands" (canvas), "opacity", "hidden" (drawn fully transparent),
// "blendMode", "compositingGroup", "shadow", "clip", "allowsHitTesting",
// "contentShape", "link", "intent" ({type, parameters}), "toggle" ({isOn,
// intent}), "accessibility" ({label, hidden, children, selected}),
// "privacySensitive", "redacted", "children".
// Redacted nodes leave out their words: text, timer, symbol name, drawing
// commands and accessibility label. Numbers are rounded to thousandths and
// always finite (one that is not is written as 0), so that the tree of any
// layout can be written.
platform::foundation::JSONValue layoutJSON(const WidgetLayout& layout);
platform::foundation::JSONValue layoutNodeJSON(const LayoutNode& node);

// An intent as the tree and the widget host's requests write it: {type, parameters}.
platform::foundation::JSONValue intentJSON(const IntentValue& intent);

}  // namespace platform::ui
