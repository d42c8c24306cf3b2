/*
 * Turns a laid-out widget into a JSON value. The size and environment come first, then the node
 * tree is walked depth first, carrying the product of the opacities down so that each node can
 * tell whether it is hidden. Many settings are written only when they differ from their default,
 * which keeps plain nodes short. Redacted nodes keep their place in the tree and lose the content
 * that would show what they hold.
 */
#include "platform/ui/layout_json.h"

#include <cmath>
#include <cstdint>

#include "platform/widgetkit/widget_family.h"
#include "platform/widgetkit/widget_rendering_mode.h"

namespace platform::ui {
namespace {

using platform::foundation::JSONValue;

// Thousandths are enough to read a layout; whole numbers print as integers.
// Every number written is finite, so that any tree can be written: one that
// is not is written as 0.
JSONValue rounded(double value) {
  if (!std::isfinite(value)) return 0;
  // From 2^52 on a double holds no fraction to round (and scaling the
  // largest would overflow).
  if (std::abs(value) >= 0x1p52) return value;
  // 3.14159 becomes 3141.59, then 3142, then 3.142. A tiny negative such as -0.0001 rounds to -0,
  // which the integer cast below turns into a plain 0.
  const double result = std::round(value * 1000) / 1000;
  // The bound keeps the cast well within 64 bits; a larger whole number stays a double.
  if (result == std::trunc(result) && std::abs(result) < 1e15)
    return static_cast<std::int64_t>(result);
  return result;
}

JSONValue rectJSON(const Rect& rect) {
  return JSONValue::Object{{"x", rounded(rect.x)},
                           {"y", rounded(rect.y)},
                           {"width", rounded(rect.width)},
                           {"height", rounded(rect.height)}};
}

JSONValue fontJSON(const Font& font) {
  JSONValue::Object object{{"size", rounded(font.size)},
                           {"weight", std::string(fontWeightName(font.weight))},
                           {"design", std::string(fontDesignName(font.design))}};
  if (font.monospacedDigit) object.emplace("monospacedDigit", true);
  if (font.textStyle) object.emplace("textStyle", std::string(textStyleName(*font.textStyle)));
  return object;
}

// Any mode but destinationOut is called normal here, so a mode added to the enum needs a name of
// its own. Callers leave the key out for normal itself.
std::string blendModeName(BlendMode mode) {
  return mode == BlendMode::destinationOut ? "destinationOut" : "normal";
}

JSONValue commandJSON(const DrawingCommand& command) {
  JSONValue::Object object;
  switch (command.kind) {
    case DrawingCommand::Kind::fillPath:
      object.emplace("kind", "fillPath");
      // The path is transformed before its box is taken. Boxing first and turning the box
      // afterwards could give a larger rectangle than the drawing covers.
      object.emplace("bounds", rectJSON(command.path.applying(command.transform).boundingRect()));
      object.emplace("color", command.color.description());
      object.emplace("rule", command.fillRule == FillRule::evenOdd ? "evenOdd" : "nonZero");
      break;
    case DrawingCommand::Kind::strokePath:
      object.emplace("kind", "strokePath");
      object.emplace("bounds", rectJSON(command.path.applying(command.transform).boundingRect()));
      object.emplace("color", command.color.description());
      // The line width stands beside the bounds and is not added to them.
      object.emplace("lineWidth", rounded(command.lineWidth));
      break;
    case DrawingCommand::Kind::drawText: {
      object.emplace("kind", "drawText");
      object.emplace("text", command.text);
      object.emplace("font", fontJSON(command.font));
      object.emplace("color", command.color.description());
      // The origin is written after the transform and the rect before it. A rect at (10, 20) moved
      // by (5, 5) gives an origin of (15, 25), while its own x and y stay 10 and 20.
      const Point origin = command.transform.apply(command.rect.origin());
      object.emplace("origin",
                     JSONValue::Object{{"x", rounded(origin.x)}, {"y", rounded(origin.y)}});
      object.emplace("rect", rectJSON(command.rect));
      // A pure translation leaves both factors at 1, so no scale is written for it.
      if (command.transform.a != 1 || command.transform.d != 1) {
        object.emplace(
            "scale", JSONValue::Array{rounded(command.transform.a), rounded(command.transform.d)});
      }
      if (command.strikethrough) object.emplace("strikethrough", true);
      break;
    }
    case DrawingCommand::Kind::layer: {
      object.emplace("kind", "layer");
      JSONValue::Array commands;
      // Layers may hold layers, and the recursion writes them to any depth.
      for (const auto& inner : command.commands) commands.push_back(commandJSON(inner));
      object.emplace("commands", std::move(commands));
      break;
    }
  }
  // Blend mode and opacity are handled after the switch because they apply to every kind of
  // command, layers included.
  if (command.blendMode != BlendMode::normal)
    object.emplace("blendMode", blendModeName(command.blendMode));
  if (command.opacity != 1) object.emplace("opacity", rounded(command.opacity));
  return object;
}

JSONValue nodeJSON(const LayoutNode& node, double inheritedOpacity) {
  JSONValue::Object object{{"kind", std::string(nodeKindName(node.kind))},
                           {"frame", rectJSON(node.frame)}};
  // This covers the node's own text, timer, symbol name, drawing commands and accessibility label.
  // Frame, font, line count and colour are still written, and children go by their own flag.
  const bool hideContent = node.redacted;
  if (node.text) {
    if (!hideContent) object.emplace("text", node.text->text);
    object.emplace("font", fontJSON(node.text->font));
    object.emplace("lines", node.text->lines);
    if (node.text->truncated) object.emplace("truncated", true);
    if (node.text->strikethrough) object.emplace("strikethrough", true);
    if (node.text->alignment != TextAlignment::leading) {
      object.emplace("alignment", std::string(textAlignmentName(node.text->alignment)));
    }
    if (node.text->timer && !hideContent) {
      // The end is scaled before rounding, so 1.5 is written as the integer 1500.
      object.emplace("timer", JSONValue::Object{{"countsDown", node.text->timer->countsDown},
                                                {"end", rounded(node.text->timer->end * 1000)}});
    }
  }
  if (node.symbol) {
    // A redacted symbol keeps its key with an empty name, whereas redacted text loses the key
    // altogether.
    object.emplace("symbol", hideContent ? std::string() : node.symbol->name);
    object.emplace("font", fontJSON(node.symbol->font));
  }
  if (node.shape) {
    JSONValue::Object shape{{"name", node.shape->name}};
    if (node.shape->mode == ShapeContent::Mode::fill) {
      shape.emplace("fill", node.shape->fillRule == FillRule::evenOdd ? "evenOdd" : "nonZero");
    } else {
      shape.emplace("lineWidth", rounded(node.shape->lineWidth));
    }
    object.emplace("shape", std::move(shape));
  }
  if (node.color) object.emplace("color", node.color->description());
  if (!node.canvas.empty() && !hideContent) {
    JSONValue::Array commands;
    for (const auto& command : node.canvas) commands.push_back(commandJSON(command));
    object.emplace("commands", std::move(commands));
  }

  // Under a parent of opacity 0, a child with its own opacity of 1 gets 0 * 1 = 0. It is marked
  // hidden although it writes no opacity. Two nested halves give 0.25 here, yet each node writes
  // its own 0.5.
  const double opacity = inheritedOpacity * node.opacity;
  if (node.opacity != 1) object.emplace("opacity", rounded(node.opacity));
  if (opacity <= 0) object.emplace("hidden", true);
  if (node.blendMode != BlendMode::normal)
    object.emplace("blendMode", blendModeName(node.blendMode));
  if (node.compositingGroup) object.emplace("compositingGroup", true);
  if (node.shadow) {
    object.emplace("shadow", JSONValue::Object{{"color", node.shadow->color.description()},
                                               {"radius", rounded(node.shadow->radius)},
                                               {"x", rounded(node.shadow->x)},
                                               {"y", rounded(node.shadow->y)}});
  }
  // The key's presence says that the node clips; the flag inside tells only how its edge is drawn,
  // so it is written when false too.
  if (node.clip) object.emplace("clip", JSONValue::Object{{"antialiased", *node.clip}});
  if (!node.allowsHitTesting) object.emplace("allowsHitTesting", false);
  if (node.contentShape) object.emplace("contentShape", true);
  if (node.link) object.emplace("link", *node.link);
  if (node.intent) object.emplace("intent", intentJSON(*node.intent));
  if (node.toggle) {
    object.emplace("toggle", JSONValue::Object{{"isOn", node.toggle->isOn},
                                               {"intent", intentJSON(node.toggle->intent)}});
  }
  if (!node.accessibility.isEmpty()) {
    JSONValue::Object accessibility;
    if (node.accessibility.label && !hideContent)
      accessibility.emplace("label", *node.accessibility.label);
    if (node.accessibility.hidden) accessibility.emplace("hidden", true);
    if (node.accessibility.children) {
      accessibility.emplace(
          "children", std::string(accessibilityChildBehaviorName(*node.accessibility.children)));
    }
    if (node.accessibility.selected) accessibility.emplace("selected", true);
    // Checked again because redaction may have dropped the only entry: a redacted node with just a
    // label gets no accessibility object.
    if (!accessibility.empty()) object.emplace("accessibility", std::move(accessibility));
  }
  if (node.privacySensitive) object.emplace("privacySensitive", true);
  if (node.redacted) object.emplace("redacted", true);
  if (!node.children.empty()) {
    JSONValue::Array children;
    // The product is passed on, not this node's own opacity, or a hidden grandparent would be
    // forgotten.
    for (const auto& child : node.children) children.push_back(nodeJSON(child, opacity));
    object.emplace("children", std::move(children));
  }
  return object;
}

}  // namespace

JSONValue intentJSON(const IntentValue& intent) {
  // Parameters go in as they are, without the rounding that layout numbers get.
  return JSONValue::Object{{"type", intent.type}, {"parameters", intent.parameters}};
}

JSONValue layoutNodeJSON(const LayoutNode& node) {
  // Starting from 1 means that a subtree written by itself ignores the opacity of its ancestors.
  return nodeJSON(node, 1);
}

JSONValue layoutJSON(const WidgetLayout& layout) {
  const auto& env = layout.environment;
  JSONValue::Object object{
      {"size", JSONValue::Object{{"width", rounded(layout.size.width)},
                                 {"height", rounded(layout.size.height)}}},
      {"colorScheme", std::string(colorSchemeName(env.colorScheme))},
      {"renderingMode",
       std::string(platform::widgetkit::renderingModeName(env.widgetRenderingMode))},
      {"family", std::string(platform::widgetkit::familyName(env.widgetFamily))},
      {"root", layoutNodeJSON(layout.root)},
  };
  // An empty time zone or locale counts as not set and leaves no key.
  if (!env.timeZone.empty()) object.emplace("timeZone", env.timeZone);
  if (!env.locale.empty()) object.emplace("locale", env.locale);
  if (layout.widgetURL) object.emplace("widgetURL", *layout.widgetURL);
  return object;
}

}  // namespace platform::ui
