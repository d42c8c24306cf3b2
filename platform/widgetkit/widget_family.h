#pragma once

#include <optional>
#include <string_view>

namespace platform::widgetkit {

enum class WidgetFamily { systemSmall, systemMedium, systemLarge, systemExtraLarge };

// The names the widget service uses: "small", "medium", "large", "extraLarge".
std::string_view familyName(WidgetFamily family);
std::optional<WidgetFamily> familyNamed(std::string_view name);

// Widget sizes in points.
struct WidgetSize {
  double width;
  double height;
};
WidgetSize familySize(WidgetFamily family);

}  // namespace platform::widgetkit
