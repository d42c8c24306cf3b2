#pragma once

// A text laid out as it is shown, for measuring and drawing alike. Pango's
// types are only named here, never included.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/render/handles.h"

typedef struct _PangoLayoutLine PangoLayoutLine;  // NOLINT

namespace platform::ui::pango_text {

// The lines a text shows: wrapped at `wrapWidth` (none: no wrapping), at
// most `maxLines` of them (0: no limit), the last one ending in "…" when
// the text goes on past it.
//
// Pango limits the lines of each paragraph, not of the whole text, so a
// text whose line breaks take it past the limit would end its last shown
// line without a sign that more follows. That line is laid out again on
// its own: the rest of its paragraph and "…", cut to one line.
class ShownText {
 public:
  // Puts plain text (valid UTF-8) into `layout`, which was made in the
  // context the text is measured or drawn in.
  ShownText(handles::Owned<PangoLayout> layout, const std::string& text, const Font& font,
            std::optional<double> wrapWidth, int maxLines);

  // The layout that holds the text (and its font).
  PangoLayout* layout() const { return layout_.get(); }
  const std::vector<PangoLayoutLine*>& lines() const { return lines_; }
  // Some of the text is not shown: a line was cut, or lines were left out.
  bool truncated() const { return truncated_; }
  // Whether a shown line draws glyphs in colours of their own (emoji).
  bool hasColorGlyphs() const;

 private:
  handles::Owned<PangoLayout> layout_;
  handles::Owned<PangoLayout> lastLine_;  // the last shown line laid out again, when it was
  std::vector<PangoLayoutLine*> lines_;
  bool truncated_ = false;
};

}  // namespace platform::ui::pango_text
