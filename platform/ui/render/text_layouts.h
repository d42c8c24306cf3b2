#pragma once

// The Pango layouts one drawing has made for its texts. The libraries' types
// are only named here, never included.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/render/handles.h"
#include "platform/ui/render/pango_text.h"
#include "platform/ui/render/shown_text.h"

namespace platform::ui::text_drawing {

// A text shaped for drawing: its lines, the line box they are placed by,
// and the line through it once it was asked for struck through.
struct ShapedText {
  pango_text::ShownText text;
  pango_text::LineBox box;
  std::optional<pango_text::StrikeLine> strike;
};

// A text drawn again in the same font, width, line count and scale (a day
// number, a recurring title) is itemized and shaped once per drawing. A
// layout depends on the context's scale and font options but not on where
// it is drawn, so a text moved elsewhere keeps its layout.
class TextLayouts {
 public:
  TextLayouts();
  ~TextLayouts();
  TextLayouts(const TextLayouts&) = delete;
  TextLayouts& operator=(const TextLayouts&) = delete;

  // The layout of `text` (valid UTF-8) wrapped at `width`, at most
  // `maxLines` lines, for drawing into `cr` as it stands.
  const ShapedText& shaped(cairo_t* cr, const std::string& text, const Font& font, double width,
                           int maxLines, bool strikethrough);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::ui::text_drawing
