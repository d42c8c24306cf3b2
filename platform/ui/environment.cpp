/*
 * Converts environment values to and from their names and works out the font a view inherits.
 */
#include "platform/ui/environment.h"

namespace platform::ui {

std::string_view colorSchemeName(ColorScheme scheme) {
  return scheme == ColorScheme::dark ? "dark" : "light";
}

// Matches exactly; any other spelling or case gives nullopt.
std::optional<ColorScheme> colorSchemeNamed(std::string_view name) {
  if (name == "light") return ColorScheme::light;
  if (name == "dark") return ColorScheme::dark;
  return std::nullopt;
}

std::string_view textAlignmentName(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::leading:
      return "leading";
    case TextAlignment::center:
      return "center";
    case TextAlignment::trailing:
      return "trailing";
  }
  return "leading";
}

Font EnvironmentValues::resolvedFont() const {
  Font resolved = font ? *font : Font::body();
  // Overrides come after the base font and so win over its own weight and design. The digit flag
  // can only switch monospaced digits on: false leaves the font's own setting.
  if (fontWeight) resolved.weight = *fontWeight;
  if (fontDesign) resolved.design = *fontDesign;
  if (monospacedDigit) resolved.monospacedDigit = true;
  return resolved;
}

}  // namespace platform::ui
