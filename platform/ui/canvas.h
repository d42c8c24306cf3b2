#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/drawing_command.h"
#include "platform/ui/environment.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/view.h"

namespace platform::ui {

// The drawing context a canvas hands its renderer. Drawing calls are
// recorded, not drawn; the renderer replays them. A copy of a context draws
// into the same recording but has its own transform, blend mode and
// opacity, so changing a copy leaves the original as it was.
class GraphicsContext {
 public:
  GraphicsContext(const TextMeasurer& measurer, const EnvironmentValues& environment);

  BlendMode blendMode = BlendMode::normal;
  double opacity = 1;

  void translateBy(double x, double y);
  void scaleBy(double x, double y);
  const AffineTransform& transform() const { return transform_; }

  void fill(const Path& path, const Color& color, FillRule rule = FillRule::nonZero);
  void stroke(const Path& path, const Color& color, double lineWidth = 1);

  // Plain text in `rect`: top-leading, wrapped at its width, as many lines as
  // its height holds (at least one), cut at the end; its glyphs draw whole
  // where they reach above or below it (the canvas still cuts at its frame).
  void draw(const std::string& text, const Font& font, const Color& color, const Rect& rect,
            bool strikethrough = false);
  // The size the text takes when offered `proposal` (as a text view would).
  Size measure(const std::string& text, const Font& font, const ProposedSize& proposal) const;

  // Draws into a separate layer, composited with this context's blend mode
  // and opacity when `content` returns.
  void drawLayer(const std::function<void(GraphicsContext&)>& content);

  const EnvironmentValues& environment() const { return *environment_; }
  // The commands recorded so far (shared by every copy).
  const std::vector<DrawingCommand>& commands() const { return *commands_; }

 private:
  DrawingCommand command(DrawingCommand::Kind kind) const;

  const TextMeasurer* measurer_;
  const EnvironmentValues* environment_;
  std::shared_ptr<std::vector<DrawingCommand>> commands_;
  AffineTransform transform_;
};

// Takes all it is offered and records what its renderer draws at the size
// it is placed at.
class Canvas : public View {
 public:
  explicit Canvas(std::function<void(GraphicsContext&, Size)> renderer);
};

}  // namespace platform::ui
