#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/alignment.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/widgetkit/widget_family.h"
#include "platform/widgetkit/widget_rendering_mode.h"

namespace platform::ui {

enum class ColorScheme { light, dark };

std::string_view colorSchemeName(ColorScheme scheme);
std::optional<ColorScheme> colorSchemeNamed(std::string_view name);

enum class TextAlignment { leading, center, trailing };

std::string_view textAlignmentName(TextAlignment alignment);

// What a view inherits from its ancestors. The widget host sets the first
// group; views change the rest for their subtrees through modifiers.
struct EnvironmentValues {
  // Set by the widget host.
  ColorScheme colorScheme = ColorScheme::light;
  platform::widgetkit::WidgetRenderingMode widgetRenderingMode =
      platform::widgetkit::WidgetRenderingMode::fullColor;
  platform::widgetkit::WidgetFamily widgetFamily = platform::widgetkit::WidgetFamily::systemSmall;
  // Zone identifier for dates shown; empty means the device's zone.
  std::string timeZone;
  // Locale identifier for dates shown; empty means the device's locale.
  std::string locale;
  // The moment the picture shows (seconds since 1970), for live timer texts.
  double displayDate = 0;
  // The host hides privacy-sensitive content (for example on a locked screen).
  bool redactsPrivacySensitive = false;

  // Inherited text and drawing attributes.
  std::optional<Font> font;
  std::optional<FontWeight> fontWeight;
  std::optional<FontDesign> fontDesign;
  bool monospacedDigit = false;
  std::optional<Color> foregroundStyle;
  std::optional<int> lineLimit;
  double minimumScaleFactor = 1;
  TextAlignment multilineTextAlignment = TextAlignment::leading;
  bool privacySensitive = false;

  // Anything but full colour is drawn monochrome.
  bool isMonochrome() const {
    return widgetRenderingMode != platform::widgetkit::WidgetRenderingMode::fullColor;
  }
  // The font text and symbols use here: the inherited font (the body style
  // when none) with the inherited weight, design and digit overrides.
  Font resolvedFont() const;
  // The inherited foreground, or the primary style.
  Color resolvedForeground() const { return foregroundStyle.value_or(Color::primary()); }
};

}  // namespace platform::ui
