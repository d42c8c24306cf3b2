#pragma once

// A text laid out as it is shown, for measuring and drawing alike. Pango's
// types are only named here, never included.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/render/handles.h"

typedef struct _PangoLayoutLine PangoLayoutLine;  // NOLINT

namespace platform::ui::pango_text {

// The lines a text shows: wrapped at `wrapWidth` (none: no wrapping), at
// most `maxLines` of them (0: no limit), the last one ending in "…" when
// the text goes on past it. Every run of a line sits on the one baseline
// its fonts share.
//
// Pango limits the lines of each paragraph, not of the whole text, so a
// text whose line breaks take it past the limit would end its last shown
// line without a sign that more follows. That line is laid out again on
// its own: the rest of its paragraph and "…", cut to one line.
//
// A cut line, by width or at a line break, ends with "…" set as the text
// before it sets it: the text face's baseline form after Latin, Greek and
// Cyrillic, its centred form after Chinese, Japanese and Korean. Pango
// shapes the mark of a line it cuts by width apart from the text, in no
// script (the centred form), or takes "⋯" where the cut starts at a wide
// character; that mark is replaced where the other fits in its place, and
// the line laid out again from the text it keeps where it does not.
class ShownText {
 public:
  // What the text is laid out for. Measuring takes the count and widths of
  // its lines alone, which the mark of a line cut by width does not change
  // (the line fills the width); so it keeps the mark Pango put there.
  enum class Use { measuring, drawing };

  // Puts plain text (valid UTF-8) into `layout`, which was made in the
  // context the text is measured or drawn in.
  ShownText(handles::Owned<PangoLayout> layout, const std::string& text, const Font& font,
            std::optional<double> wrapWidth, int maxLines, Use use);

  // The layout that holds the text (and its font).
  PangoLayout* layout() const { return layout_.get(); }
  const std::vector<PangoLayoutLine*>& lines() const { return lines_; }
  // Some of the text is not shown: a line was cut, or lines were left out.
  bool truncated() const { return truncated_; }
  // Whether a shown line draws glyphs in colours of their own (emoji).
  bool hasColorGlyphs() const;
  // The ink of the text a shown line holds, without the mark that ends a
  // cut line, in points from the start of its baseline; none where it
  // inks nothing.
  std::optional<Rect> textInk(std::size_t line) const;

 private:
  handles::Owned<PangoLayout> layout_;
  handles::Owned<PangoLayout> lastLine_;  // the last shown line laid out again, when it was
  std::vector<PangoLayoutLine*> lines_;
  // Where the mark starts in the text of the last shown line's layout
  // (bytes); none for a text that is not cut.
  std::optional<int> markStart_;
  bool truncated_ = false;
};

}  // namespace platform::ui::pango_text
