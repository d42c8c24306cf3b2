/*
 * Hands out one stateless drawing object that forwards to the Pango measurer and the widget file
 * writer.
 */
#include "platform/ui/render/pango_cairo_drawing.h"

#include "platform/ui/render/pango_text_measurer.h"
#include "platform/ui/render/widget_renderer.h"

namespace platform::ui {
namespace {

class PangoCairoDrawing final : public Drawing {
 public:
  std::unique_ptr<TextMeasurer> textMeasurer() const override {
    return std::make_unique<PangoTextMeasurer>();
  }
  void writeWidgetFile(const WidgetLayout& layout, const std::string& path) const override {
    // Qualified, since the bare name would find this member first and call itself without end.
    ui::writeWidgetFile(layout, path);
  }
};

}  // namespace

const Drawing& pangoCairoDrawing() {
  static const PangoCairoDrawing drawing;
  return drawing;
}

}  // namespace platform::ui
