#include "platform/ui/render/cairo_drawing.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "platform/ui/render/device_pixels.h"
#include "platform/ui/render/handles.h"
#include "platform/ui/render/text_drawing.h"
#include "platform/ui/resolved_color.h"
#include "platform/ui/symbols.h"

namespace platform::ui::cairo_drawing {
namespace {

// The redacted look, for private content where the host hides it (a locked
// screen): each redacted part keeps its place and outline but shows none of
// its words, pictures or own colours. A text becomes a rounded bar per line
// (the last of several lines shorter), a symbol or a canvas a rounded block
// over its frame, a shape its own outline, filled or stroked flat. All of it
// is one faint tint, the foreground of the part's place at this strength, so
// it reads on whatever surface the view set its text on. Colour fills are
// surfaces, like the widget's background, and stay as they are.
constexpr double kPlaceholderStrength = 0.3;

struct Painter {
  cairo_t* cr;
  ColorScheme scheme;
  platform::widgetkit::WidgetRenderingMode mode;
  text_drawing::TextLayouts& texts;

  RGBA resolve(const Color& color, double alpha) const {
    RGBA rgba = resolveColor(color, scheme, mode);
    rgba.alpha *= alpha;
    return rgba;
  }
  // The tint of a redacted node (its colour is the foreground of its place).
  RGBA placeholder(const LayoutNode& node, double alpha) const {
    return resolve(node.color.value_or(Color::primary()), alpha * kPlaceholderStrength);
  }
  void source(const RGBA& rgba) const {
    cairo_set_source_rgba(cr, rgba.red, rgba.green, rgba.blue, rgba.alpha);
  }
};

cairo_operator_t cairoOperator(BlendMode mode) {
  return mode == BlendMode::destinationOut ? CAIRO_OPERATOR_DEST_OUT : CAIRO_OPERATOR_OVER;
}

void tracePath(cairo_t* cr, const Path& path) {
  cairo_new_path(cr);
  for (const auto& element : path.elements()) {
    switch (element.kind) {
      case Path::Element::Kind::move:
        cairo_move_to(cr, element.point.x, element.point.y);
        break;
      case Path::Element::Kind::line:
        cairo_line_to(cr, element.point.x, element.point.y);
        break;
      case Path::Element::Kind::curve:
        cairo_curve_to(cr, element.control1.x, element.control1.y, element.control2.x,
                       element.control2.y, element.point.x, element.point.y);
        break;
      case Path::Element::Kind::close:
        cairo_close_path(cr);
        break;
    }
  }
}

void fillPath(cairo_t* cr, const Path& path, FillRule rule) {
  tracePath(cr, path);
  cairo_set_fill_rule(
      cr, rule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
}

void strokePath(cairo_t* cr, const Path& path, double width) {
  if (width <= 0) return;
  tracePath(cr, path);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void placeholderBlock(const Painter& p, const LayoutNode& node, double alpha) {
  const Rect& frame = node.frame;
  const double radius = std::min({frame.width, frame.height, 8.0}) / 2;
  tracePath(p.cr, Path::roundedRectangle(frame, radius));
  p.source(p.placeholder(node, alpha));
  cairo_fill(p.cr);
}

void drawSymbol(const Painter& p, const LayoutNode& node, double alpha) {
  if (node.redacted) return placeholderBlock(p, node, alpha);
  p.source(p.resolve(node.color.value_or(Color::primary()), alpha));
  cairo_set_line_cap(p.cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(p.cr, CAIRO_LINE_JOIN_ROUND);
  for (const auto& part : symbolParts(node.symbol->name, node.symbol->font, node.frame)) {
    if (part.stroke) {
      strokePath(p.cr, part.path, part.lineWidth);
    } else {
      fillPath(p.cr, part.path, part.fillRule);
    }
  }
}

void drawCommands(const Painter& p, const std::vector<DrawingCommand>& commands, double alpha);

// Applies a canvas command's transform; false for one that draws nothing
// (flattened or broken, which must not put Cairo into its error state and
// so spoil the whole picture).
bool applyTransform(cairo_t* cr, const AffineTransform& t) {
  const double determinant = t.a * t.d - t.b * t.c;
  if (!t.isFinite() || std::abs(determinant) < 1e-12) return false;
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr, &matrix);
  return true;
}

// Colour glyphs keep their colours in full colour only; the other modes
// keep their luminance, as they do of every colour.
bool keepsGlyphColors(const Painter& p) {
  return p.mode == platform::widgetkit::WidgetRenderingMode::fullColor;
}

text_drawing::TextRun textRun(const Painter& p, const DrawingCommand& command, double alpha) {
  text_drawing::TextRun run;
  run.text = command.text;
  run.font = command.font;
  run.frame = command.rect;
  run.color = p.resolve(command.color, alpha);
  run.strikethrough = command.strikethrough;
  run.glyphColors = keepsGlyphColors(p);
  return run;
}

text_drawing::TextRun textRun(const Painter& p, const LayoutNode& node, double alpha) {
  text_drawing::TextRun run;
  run.text = node.text->text;
  run.font = node.text->font;
  run.frame = node.frame;
  run.maxLines = node.text->lines;
  run.alignment = node.text->alignment;
  run.color = p.resolve(node.color.value_or(Color::primary()), alpha);
  run.strikethrough = node.text->strikethrough;
  if (node.text->strikethroughColor)
    run.strikethroughColor = p.resolve(*node.text->strikethroughColor, alpha);
  run.glyphColors = keepsGlyphColors(p);
  return run;
}

// How far a stroke can reach past its path: half its width, or five widths
// at a sharp mitred corner (Cairo's default miter limit is 10).
constexpr double kMiterReach = 5;

double strokeWidth(const DrawingCommand& command) {
  return command.lineWidth * std::sqrt(std::abs(command.transform.a * command.transform.d));
}

// What drawing a canvas command can touch, in the canvas's own space.
device_pixels::Bounds commandBounds(const Painter& p, const DrawingCommand& command) {
  device_pixels::Bounds bounds;
  switch (command.kind) {
    case DrawingCommand::Kind::fillPath:
      bounds.add(command.path.applying(command.transform).boundingRect());
      break;
    case DrawingCommand::Kind::strokePath:
      bounds.add(command.path.applying(command.transform).boundingRect());
      return bounds.outset(kMiterReach * strokeWidth(command));
    case DrawingCommand::Kind::drawText: {
      // The ink of the glyphs as drawn (shaped for the same scale),
      // wherever the transform takes it.
      const handles::SavedState saved(p.cr);
      if (!applyTransform(p.cr, command.transform)) break;
      const auto ink = text_drawing::inkBounds(p.cr, textRun(p, command, 1), p.texts);
      if (!ink) break;
      const Rect& r = *ink;
      for (const Point corner : {Point{r.minX(), r.minY()}, Point{r.maxX(), r.minY()},
                                 Point{r.minX(), r.maxY()}, Point{r.maxX(), r.maxY()}}) {
        const Point mapped = command.transform.apply(corner);
        bounds.add(Rect{mapped.x, mapped.y, 0, 0});
      }
      break;
    }
    case DrawingCommand::Kind::layer:
      for (const auto& inner : command.commands) bounds.add(commandBounds(p, inner));
      break;
  }
  return bounds;
}

void drawCommand(const Painter& p, const DrawingCommand& command, double alpha) {
  const double opacity = alpha * command.opacity;
  if (opacity <= 0) return;
  cairo_t* cr = p.cr;
  const handles::SavedState saved(cr);
  cairo_set_operator(cr, cairoOperator(command.blendMode));
  switch (command.kind) {
    case DrawingCommand::Kind::fillPath:
      p.source(p.resolve(command.color, opacity));
      fillPath(cr, command.path.applying(command.transform), command.fillRule);
      break;
    case DrawingCommand::Kind::strokePath:
      p.source(p.resolve(command.color, opacity));
      strokePath(cr, command.path.applying(command.transform), strokeWidth(command));
      break;
    case DrawingCommand::Kind::drawText:
      if (applyTransform(cr, command.transform))
        text_drawing::drawText(cr, textRun(p, command, opacity), p.texts);
      break;
    case DrawingCommand::Kind::layer:
      // Held to what the layer draws, as a node's group is.
      if (const auto bounds = commandBounds(p, command).rect())
        device_pixels::clipAround(cr, *bounds);
      cairo_push_group(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      drawCommands(p, command.commands, 1);
      cairo_pop_group_to_source(cr);
      cairo_set_operator(cr, cairoOperator(command.blendMode));
      cairo_paint_with_alpha(cr, opacity);
      break;
  }
}

void drawCommands(const Painter& p, const std::vector<DrawingCommand>& commands, double alpha) {
  for (const auto& command : commands) drawCommand(p, command, alpha);
}

void drawContent(const Painter& p, const LayoutNode& node, double alpha) {
  cairo_t* cr = p.cr;
  if (node.text) {
    if (node.redacted) {
      text_drawing::drawTextPlaceholder(cr, node.frame, node.text->lines,
                                        node.text->font.lineHeight(), p.placeholder(node, alpha));
      return;
    }
    text_drawing::drawText(cr, textRun(p, node, alpha), p.texts);
  } else if (node.symbol) {
    drawSymbol(p, node, alpha);
  } else if (node.shape) {
    p.source(node.redacted ? p.placeholder(node, alpha)
                           : p.resolve(node.color.value_or(Color::primary()), alpha));
    if (node.shape->mode == ShapeContent::Mode::fill) {
      fillPath(cr, node.shape->path, node.shape->fillRule);
    } else {
      strokePath(cr, node.shape->path, node.shape->lineWidth);
    }
  } else if (node.kind == NodeKind::color && node.color) {
    p.source(p.resolve(*node.color, alpha));
    cairo_rectangle(cr, node.frame.x, node.frame.y, node.frame.width, node.frame.height);
    cairo_fill(cr);
  } else if (node.kind == NodeKind::canvas) {
    if (node.redacted) return placeholderBlock(p, node, alpha);
    // The canvas cuts its commands at its frame. A command that stays on
    // the pixels the frame covers whole is drawn without that clip, which
    // would change none of its pixels but, not being pixel-aligned, makes
    // Cairo build a mask for it.
    for (const auto& command : node.canvas) {
      const handles::SavedState saved(cr);
      const auto bounds = commandBounds(p, command).rect();
      if (!bounds ||
          !device_pixels::insideWholePixels(
              cr,
              {bounds->x + node.frame.x, bounds->y + node.frame.y, bounds->width, bounds->height},
              node.frame)) {
        cairo_rectangle(cr, node.frame.x, node.frame.y, node.frame.width, node.frame.height);
        cairo_clip(cr);
      }
      cairo_translate(cr, node.frame.x, node.frame.y);
      drawCommand(p, command, alpha);
    }
  }
}

void drawNode(const Painter& p, const LayoutNode& node, double alpha);

void drawBody(const Painter& p, const LayoutNode& node, double alpha) {
  drawContent(p, node, alpha);
  for (const auto& child : node.children) drawNode(p, child, alpha);
}

// What drawing the node and its children can touch: colours, canvases and
// placeholders stay in their frames, texts on their glyphs' ink (which
// reaches past their frames), shapes and symbols on their paths (strokes a
// little past them), shadows beside their content.
device_pixels::Bounds nodeBounds(const Painter& p, const LayoutNode& node) {
  device_pixels::Bounds bounds;
  bounds.add(node.frame);
  if (node.text && !node.redacted) {
    if (const auto ink = text_drawing::inkBounds(p.cr, textRun(p, node, 1), p.texts))
      bounds.add(*ink);
  } else if (node.shape) {
    device_pixels::Bounds shape;
    shape.add(node.shape->path.boundingRect());
    bounds.add(node.shape->mode == ShapeContent::Mode::stroke
                   ? shape.outset(kMiterReach * node.shape->lineWidth)
                   : shape);
  } else if (node.symbol && !node.redacted) {
    for (const auto& part : symbolParts(node.symbol->name, node.symbol->font, node.frame)) {
      device_pixels::Bounds stroke;
      stroke.add(part.path.boundingRect());
      // Symbols are stroked with round joins and caps.
      bounds.add(part.stroke ? stroke.outset(part.lineWidth / 2) : stroke);
    }
  }
  for (const auto& child : node.children) bounds.add(nodeBounds(p, child));
  if (!node.shadow) return bounds;
  return bounds.withCopiesMoved(node.shadow->x, node.shadow->y, node.shadow->radius / 2);
}

// A soft shadow from a few offset copies of the content's coverage.
void drawShadow(const Painter& p, cairo_pattern_t* content, const Shadow& shadow, double alpha) {
  const RGBA color = p.resolve(shadow.color, alpha);
  constexpr std::array<std::array<double, 2>, 9> kSamples{{{0, 0},
                                                           {1, 0},
                                                           {-1, 0},
                                                           {0, 1},
                                                           {0, -1},
                                                           {0.7, 0.7},
                                                           {-0.7, 0.7},
                                                           {0.7, -0.7},
                                                           {-0.7, -0.7}}};
  const double spread = shadow.radius / 2;
  const std::size_t samples = shadow.radius > 0 ? kSamples.size() : 1;
  for (std::size_t i = 0; i < samples; ++i) {
    const handles::SavedState saved(p.cr);
    cairo_translate(p.cr, shadow.x + kSamples[i][0] * spread, shadow.y + kSamples[i][1] * spread);
    cairo_set_source_rgba(p.cr, color.red, color.green, color.blue,
                          color.alpha / static_cast<double>(samples));
    cairo_mask(p.cr, content);
  }
}

void drawNode(const Painter& p, const LayoutNode& node, double alpha) {
  const double opacity = alpha * node.opacity;
  if (opacity <= 0) return;
  cairo_t* cr = p.cr;
  const handles::SavedState saved(cr);
  if (node.clip) {
    if (!*node.clip) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, node.frame.x, node.frame.y, node.frame.width, node.frame.height);
    cairo_clip(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  }
  const bool grouped = node.compositingGroup || node.blendMode != BlendMode::normal || node.shadow;
  if (!grouped) return drawBody(p, node, opacity);
  // A group is as large as the clip around it: held to what the node draws,
  // not the whole picture.
  if (const auto bounds = nodeBounds(p, node).rect()) device_pixels::clipAround(cr, *bounds);
  cairo_push_group(cr);
  drawBody(p, node, 1);
  const handles::Owned<cairo_pattern_t> content(cairo_pop_group(cr));
  if (node.shadow) drawShadow(p, content.get(), *node.shadow, opacity);
  cairo_set_source(cr, content.get());
  cairo_set_operator(cr, cairoOperator(node.blendMode));
  cairo_paint_with_alpha(cr, opacity);
}

// Whether drawing the node can erase what lies beneath it: a destination-out
// node or canvas command that no group of its own holds (drawNode draws
// compositing groups and shadows as groups, drawCommand canvas layers).
bool erasesBeneath(const LayoutNode& node) {
  if (node.blendMode == BlendMode::destinationOut) return true;
  if (node.compositingGroup || node.shadow) return false;
  const auto cuts = [](const DrawingCommand& command) {
    return command.blendMode == BlendMode::destinationOut;
  };
  return std::any_of(node.canvas.begin(), node.canvas.end(), cuts) ||
         std::any_of(node.children.begin(), node.children.end(), erasesBeneath);
}

}  // namespace

void drawWidget(cairo_t* cr, const WidgetLayout& layout) {
  text_drawing::TextLayouts texts;
  const Painter painter{cr, layout.environment.colorScheme, layout.environment.widgetRenderingMode,
                        texts};
  const Rect tile{0, 0, layout.size.width, layout.size.height};
  const handles::SavedState saved(cr);
  tracePath(cr, Path::roundedRectangle(tile, kWidgetCornerRadius, CornerStyle::continuous));
  cairo_clip(cr);

  const RGBA backdrop = widgetBackdrop(painter.scheme, painter.mode);
  const auto& parts = layout.root.children;
  const bool hasBackground = !parts.empty() && parts.front().kind == NodeKind::containerBackground;
  const RGBA base =
      painter.mode == platform::widgetkit::WidgetRenderingMode::fullColor && !hasBackground
          ? defaultWidgetBackground(painter.scheme)
          : backdrop;
  if (base.alpha > 0) {
    painter.source(base);
    cairo_paint(cr);
  }
  if (hasBackground) drawNode(painter, parts.front(), 1);
  // The content is one group laid over the background, so that a part it
  // cuts out (destination-out) shows the widget's own background, never a
  // hole through the tile. Content that cuts nothing out looks the same
  // drawn straight onto the background, which spares a picture-sized group.
  // The root only holds the parts: it has no content or effects of its own.
  const auto content = std::span(parts).subspan(hasBackground ? 1 : 0);
  const bool cutsOut = std::any_of(content.begin(), content.end(), erasesBeneath);
  if (cutsOut) cairo_push_group(cr);
  for (const auto& part : content) drawNode(painter, part, 1);
  if (cutsOut) {
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
  }
}

}  // namespace platform::ui::cairo_drawing
