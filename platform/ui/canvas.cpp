/*
 * Records what a canvas draws as a list of commands and stores the list on the canvas's layout
 * node. Measuring only works out a size; placing runs the renderer once against a fresh
 * GraphicsContext, passing it the size of the bounds. Each drawing call takes the context's
 * transform, blend mode and opacity as they stand at that moment, so a later change to them leaves
 * recorded commands alone.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/redaction.h"
#include "platform/ui/text_layout.h"

namespace platform::ui {
namespace {

constexpr double kIdealCanvasLength = 10;

bool finiteRect(const Rect& rect) {
  return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
         std::isfinite(rect.height);
}

class CanvasNode final : public ViewNode {
 public:
  explicit CanvasNode(std::function<void(GraphicsContext&, Size)> renderer)
      : renderer_(std::move(renderer)) {}

  Answer measure(const ProposedSize& proposal, const LayoutContext&) const override {
    // A missing dimension becomes 10, so an offer of width 50 without a height gives 50 x 10; an
    // infinite offer passes through clamped() and stays infinite.
    return Answer::only(
        proposal.clamped().replacingUnspecified({kIdealCanvasLength, kIdealCanvasLength}),
        proposal);
  }

  LayoutNode place(const Rect& bounds, const LayoutContext& context) const override {
    const EnvironmentValues& env = context.env();
    LayoutNode node;
    node.kind = NodeKind::canvas;
    node.frame = bounds;
    // Calling an empty std::function throws, so a canvas without a renderer is placed with no
    // recorded commands.
    if (renderer_) {
      GraphicsContext graphics(*context.measurer, env);
      renderer_(graphics, bounds.size());
      node.canvas = graphics.commands();
    }
    redactContent(node, env);
    return node;
  }

 private:
  std::function<void(GraphicsContext&, Size)> renderer_;
};

}  // namespace

GraphicsContext::GraphicsContext(const TextMeasurer& measurer, const EnvironmentValues& environment)
    : measurer_(&measurer),
      environment_(&environment),
      commands_(std::make_shared<std::vector<DrawingCommand>>()) {}

void GraphicsContext::translateBy(double x, double y) {
  // One NaN or infinite argument drops the whole call, as it would otherwise spread into the
  // transform of every later command.
  if (std::isfinite(x) && std::isfinite(y)) transform_ = transform_.translatedBy(x, y);
}

void GraphicsContext::scaleBy(double x, double y) {
  if (std::isfinite(x) && std::isfinite(y)) transform_ = transform_.scaledBy(x, y);
}

DrawingCommand GraphicsContext::command(DrawingCommand::Kind kind) const {
  DrawingCommand command;
  command.kind = kind;
  command.transform = transform_;
  command.blendMode = blendMode;
  // std::clamp would let NaN through, so a non-finite opacity counts as 1; 1.5 becomes 1 and -0.2
  // becomes 0.
  command.opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
  return command;
}

void GraphicsContext::fill(const Path& path, const Color& color, FillRule rule) {
  DrawingCommand c = command(DrawingCommand::Kind::fillPath);
  c.path = path;
  c.color = color;
  c.fillRule = rule;
  commands_->push_back(std::move(c));
}

void GraphicsContext::stroke(const Path& path, const Color& color, double lineWidth) {
  DrawingCommand c = command(DrawingCommand::Kind::strokePath);
  c.path = path;
  c.color = color;
  c.lineWidth = clampLength(lineWidth);
  commands_->push_back(std::move(c));
}

void GraphicsContext::draw(const std::string& text, const Font& font, const Color& color,
                           const Rect& rect, bool strikethrough) {
  // Clamping would turn a NaN position into 0 and draw the text there, so the call is dropped
  // before anything is recorded.
  if (!finiteRect(rect)) return;
  DrawingCommand c = command(DrawingCommand::Kind::drawText);
  c.text = text;
  c.font = font;
  c.color = color;
  c.rect = {clampCoordinate(rect.x), clampCoordinate(rect.y), clampLength(rect.width),
            clampLength(rect.height)};
  c.strikethrough = strikethrough;
  commands_->push_back(std::move(c));
}

Size GraphicsContext::measure(const std::string& text, const Font& font,
                              const ProposedSize& proposal) const {
  return fitText(text, font, proposal.clamped(), 0, 1, *measurer_).size;
}

void GraphicsContext::drawLayer(const std::function<void(GraphicsContext&)>& content) {
  GraphicsContext layer(*measurer_, *environment_);
  // Only the transform carries over. The layer starts at normal blending and opacity 1, because
  // this context's values are applied once, to the layer command as a whole.
  layer.transform_ = transform_;
  if (content) content(layer);
  DrawingCommand c = command(DrawingCommand::Kind::layer);
  // The layer's commands carry their own transforms already.
  c.transform = AffineTransform::identity();
  c.commands = layer.commands();
  commands_->push_back(std::move(c));
}

Canvas::Canvas(std::function<void(GraphicsContext&, Size)> renderer)
    : View(std::make_shared<CanvasNode>(std::move(renderer))) {}

}  // namespace platform::ui
