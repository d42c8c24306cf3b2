#pragma once

#include <optional>
#include <string>

#include "platform/ui/view.h"

namespace platform::ui {

// A run of plain text in the inherited font and foreground. The content is
// shown exactly as given: it is never read as markup or as a format.
//
// Offered a width, text wraps at it (at most lineLimit lines, and no more
// lines than the offered height holds, but always one); a text that still
// does not fit first shrinks, down to the minimum scale factor, then is cut
// at the end of its last line. Offered no width, it keeps its lines whole.
// Its height is its number of lines times the font's line height.
class Text : public View {
 public:
  explicit Text(std::string content);

  // A live timer over [start, end] (seconds since 1970) as the host shows it
  // at the environment's display date: counting down to end (or up from
  // start) as minutes and seconds ("25:00"), with hours first when
  // showsHours and an hour or more is left.
  static Text timer(double start, double end, bool countsDown = true, bool showsHours = true);

  // A line through the text, in the text's colour unless one is given.
  Text strikethrough(bool active = true, std::optional<Color> color = std::nullopt) const;

  struct Content {
    std::string text;
    bool strikethrough = false;
    std::optional<Color> strikethroughColor;
    struct Timer {
      double start = 0;
      double end = 0;
      bool countsDown = true;
      bool showsHours = true;
    };
    std::optional<Timer> timer;
  };

 private:
  explicit Text(Content content);
  Content content_;
};

// What a text shows at a moment: its own text, or a timer's reading.
std::string textAt(const Text::Content& content, double displayDate);

}  // namespace platform::ui
