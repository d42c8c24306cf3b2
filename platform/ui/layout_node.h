#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/alignment.h"
#include "platform/ui/color.h"
#include "platform/ui/drawing_command.h"
#include "platform/ui/environment.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/intent_value.h"
#include "platform/ui/path.h"

namespace platform::ui {

enum class NodeKind {
  widget,
  containerBackground,
  empty,
  vstack,
  hstack,
  zstack,
  spacer,
  text,
  image,
  label,
  shape,
  color,
  canvas,
  geometryReader,
  link,
  button,
  toggle,
  frame,
  padding,
  overlay,
  background,
  group,
};
std::string_view nodeKindName(NodeKind kind);

enum class AccessibilityChildBehavior { ignore, combine, contain };
std::string_view accessibilityChildBehaviorName(AccessibilityChildBehavior behavior);

struct Shadow {
  Color color = Color::black().opacity(0.33);
  double radius = 0;
  double x = 0;
  double y = 0;
  friend bool operator==(const Shadow&, const Shadow&) = default;
};

// A live timer as the host runs it on screen after the picture: what it
// counts towards. Its reading at the display date is the text's text.
struct TimerContent {
  double end = 0;  // seconds since 1970
  bool countsDown = true;
};

// Text as placed: the font it is drawn in (after any shrinking) and the
// number of lines it shows; the renderer lays it out again in the node's
// frame with at most that many lines and cuts the last one at the end.
struct TextContent {
  std::string text;
  Font font;
  int lines = 0;
  bool truncated = false;
  bool strikethrough = false;
  std::optional<Color> strikethroughColor;  // the text's colour when absent
  TextAlignment alignment = TextAlignment::leading;
  std::optional<TimerContent> timer;  // a live timer text
};

struct ShapeContent {
  std::string
      name;   // "rectangle", "roundedRectangle", "circle", "capsule", "ellipse", or a custom name
  Path path;  // in widget coordinates
  enum class Mode { fill, stroke } mode = Mode::fill;
  FillRule fillRule = FillRule::nonZero;
  double lineWidth = 0;
};

struct SymbolContent {
  std::string name;
  Font font;
};

struct AccessibilityInfo {
  std::optional<std::string> label;
  bool hidden = false;
  std::optional<AccessibilityChildBehavior> children;
  bool selected = false;
  bool isEmpty() const { return !label && !hidden && !children && !selected; }
};

struct ToggleState {
  bool isOn = false;
  IntentValue intent;
};

// One element of a laid-out tree. Frames are in widget coordinates (points,
// origin top-leading). Effects and interaction apply to the whole subtree;
// children are drawn in order, later ones on top.
struct LayoutNode {
  NodeKind kind = NodeKind::group;
  Rect frame;

  // Content, by kind.
  std::optional<TextContent> text;
  std::optional<SymbolContent> symbol;
  std::optional<ShapeContent> shape;
  std::optional<Color> color;  // text, symbol, shape and colour fills
  std::vector<DrawingCommand> canvas;

  // Drawing effects.
  double opacity = 1;
  BlendMode blendMode = BlendMode::normal;
  bool compositingGroup = false;
  std::optional<Shadow> shadow;
  std::optional<bool> clip;  // clipped to the frame; the value: anti-aliased edge

  // Interaction.
  bool allowsHitTesting = true;
  bool contentShape = false;  // the whole frame takes taps
  std::optional<std::string> link;
  std::optional<IntentValue> intent;  // what a tap runs (buttons)
  std::optional<ToggleState> toggle;

  AccessibilityInfo accessibility;
  bool privacySensitive = false;
  bool redacted = false;  // drawn as a placeholder, content left out of dumps

  std::vector<LayoutNode> children;

  // Whether it carries anything beyond its kind, frame and children.
  bool hasAttributes() const;
  bool hasDrawingEffects() const {
    return opacity != 1 || blendMode != BlendMode::normal || compositingGroup || shadow || clip;
  }
  // Adds a child; a plain layout wrapper (frame, padding, overlay,
  // background or group without attributes) gives its children instead.
  void append(LayoutNode child);
};

// A laid-out widget: its size, what the host needs around the content, and
// the tree (a node of kind widget whose first child is the container
// background when the view has one).
struct WidgetLayout {
  Size size;
  EnvironmentValues environment;
  std::optional<std::string> widgetURL;
  LayoutNode root;
};

}  // namespace platform::ui
