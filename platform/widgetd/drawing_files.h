#pragma once

#include <filesystem>
#include <string_view>

namespace platform::widgetd {

// Where the extension draws a widget before its picture and tree are put in
// place: beside them in pictures/, under a fresh name of the widget's,
// ".<id>.<uuid>" with the suffix that says what to draw.
struct DrawingFiles {
  std::filesystem::path picture;  // ".<id>.<uuid>.png"
  std::filesystem::path tree;     // ".<id>.<uuid>.json"

  // Throws std::invalid_argument for an id that is no widget id (see
  // isWidgetId): its names would not be found again.
  static DrawingFiles fresh(const std::filesystem::path& pictures, std::string_view id);
  // Whether a name in pictures/ is one that fresh gives: what a run killed
  // while drawing left, for the sweep at the next start to find.
  static bool isDrawingFileName(std::string_view name);
};

}  // namespace platform::widgetd
