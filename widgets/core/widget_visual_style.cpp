/*
 * Each accessor keeps its font in a function-local static, so the language makes its first
 * construction thread-safe and the returned reference stays valid between calls; callers share one
 * const object.
 */
#include "widgets/core/widget_visual_style.h"

namespace plenda {

using platform::ui::Font;
using platform::ui::FontWeight;

const Font& WidgetVisualStyle::title() {
  static const Font font = Font::system(13, FontWeight::semibold);
  return font;
}

const Font& WidgetVisualStyle::body() {
  static const Font font = Font::system(12);
  return font;
}

const Font& WidgetVisualStyle::caption() {
  static const Font font = Font::system(11);
  return font;
}

const Font& WidgetVisualStyle::detail() {
  static const Font font = Font::system(10);
  return font;
}

const Font& WidgetVisualStyle::button() {
  static const Font font = Font::system(12, FontWeight::semibold);
  return font;
}

}  // namespace plenda
