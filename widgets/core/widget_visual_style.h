#pragma once

#include "platform/ui/font.h"

namespace plenda {

// The five shared fonts, each the system font in its default design, made
// once per process at first use.
struct WidgetVisualStyle {
  static const platform::ui::Font& title();    // 13 pt semibold
  static const platform::ui::Font& body();     // 12 pt
  static const platform::ui::Font& caption();  // 11 pt
  static const platform::ui::Font& detail();   // 10 pt
  static const platform::ui::Font& button();   // 12 pt semibold
};

}  // namespace plenda
