#pragma once

#include <string>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/path.h"

namespace platform::ui {

enum class BlendMode { normal, destinationOut };

// One drawing operation recorded by a canvas, in the canvas's own
// coordinates (origin at its top-leading corner) mapped by `transform`.
struct DrawingCommand {
  enum class Kind { fillPath, strokePath, drawText, layer };
  Kind kind = Kind::fillPath;
  AffineTransform transform;
  BlendMode blendMode = BlendMode::normal;
  double opacity = 1;

  // fillPath, strokePath
  Path path;
  FillRule fillRule = FillRule::nonZero;
  double lineWidth = 1;
  Color color = Color::primary();  // also the text's colour

  // drawText: plain text laid out in `rect` (top-leading, wrapped to its
  // width, as many lines as its height holds, cut at the end; its glyphs
  // draw whole where they reach above or below it).
  std::string text;
  Font font;
  Rect rect;
  bool strikethrough = false;

  // layer: drawn apart, then composited with this command's blend mode and
  // opacity.
  std::vector<DrawingCommand> commands;
};

}  // namespace platform::ui
