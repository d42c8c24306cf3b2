#include "platform/ui/environment.h"

namespace platform::ui {

std::string_view colorSchemeName(ColorScheme scheme) {
  return scheme == ColorScheme::dark ? "dark" : "light";
}

std::optional<ColorScheme> colorSchemeNamed(std::string_view name) {
  if (name == "light") return ColorScheme::light;
  if (name == "dark") return ColorScheme::dark;
  return std::nullopt;
}

Font EnvironmentValues::resolvedFont() const {
  Font resolved = font.value_or(Font::body());
  if (fontWeight) resolved.weight = *fontWeight;
  if (fontDesign) resolved.design = *fontDesign;
  if (monospacedDigit) resolved.monospacedDigit = true;
  return resolved;
}

}  // namespace platform::ui
