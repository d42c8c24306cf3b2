#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/ui/layout_node.h"
#include "platform/ui/text_measurer.h"

namespace platform::ui {

// A picture or tree that could not be made or written.
class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  std::string description() const { return what(); }
};

// What a widget is drawn with: the text measurer that lays its texts out as
// the pictures show them, and the writer of its pictures and trees. The one
// implementation uses Pango and Cairo (render/pango_cairo_drawing.h); a
// process that draws widgets only now and then loads it only when it does.
class Drawing {
 public:
  virtual ~Drawing() = default;

  // A measurer for one layout pass on one thread.
  virtual std::unique_ptr<TextMeasurer> textMeasurer() const = 0;

  // Writes what the file's extension asks for: ".png" (at 2 pixels per
  // point), ".svg", or ".json" (the laid-out tree). The file appears
  // complete or not at all. Throws RenderError.
  virtual void writeWidgetFile(const WidgetLayout& layout, const std::string& path) const = 0;
};

}  // namespace platform::ui
