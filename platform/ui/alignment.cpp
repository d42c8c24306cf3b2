/*
 * Places a child box within bounds and gives the alignments their text names. alignedRect treats
 * the two axes independently, each through its own alignedOffset overload, and keeps the child's
 * size even when it exceeds the bounds.
 */
#include "platform/ui/alignment.h"

namespace platform::ui {

double alignedOffset(HorizontalAlignment alignment, double space, double child) {
  switch (alignment) {
    case HorizontalAlignment::leading:
      return 0;
    case HorizontalAlignment::center:
      // Space 100 and child 40 give 30; a child of 120 gives -10, so it overhangs both sides
      // equally.
      return (space - child) / 2;
    case HorizontalAlignment::trailing:
      return space - child;
  }
  // Reached only by a value that is none of the enumerators, such as one cast from an integer.
  return 0;
}

double alignedOffset(VerticalAlignment alignment, double space, double child) {
  switch (alignment) {
    case VerticalAlignment::top:
      return 0;
    case VerticalAlignment::center:
      return (space - child) / 2;
    case VerticalAlignment::bottom:
      // The offset is measured from the top edge, so y grows downward.
      return space - child;
  }
  return 0;
}

Rect alignedRect(Size child, const Rect& bounds, Alignment alignment) {
  return {bounds.x + alignedOffset(alignment.horizontal, bounds.width, child.width),
          bounds.y + alignedOffset(alignment.vertical, bounds.height, child.height), child.width,
          child.height};
}

std::string_view alignmentName(HorizontalAlignment alignment) {
  switch (alignment) {
    case HorizontalAlignment::leading:
      return "leading";
    case HorizontalAlignment::center:
      return "center";
    case HorizontalAlignment::trailing:
      return "trailing";
  }
  return "center";
}

std::string_view alignmentName(VerticalAlignment alignment) {
  switch (alignment) {
    case VerticalAlignment::top:
      return "top";
    case VerticalAlignment::center:
      return "center";
    case VerticalAlignment::bottom:
      return "bottom";
  }
  return "center";
}

}  // namespace platform::ui
