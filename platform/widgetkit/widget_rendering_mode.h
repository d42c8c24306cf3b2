#pragma once

#include <optional>
#include <string_view>

namespace platform::widgetkit {

// How the widget host draws a widget: in its own colours, or tinted or
// vibrant, where the host keeps only the shapes' coverage and brightness.
enum class WidgetRenderingMode { fullColor, accented, vibrant };

// The names the widget service uses: "fullColor", "accented", "vibrant".
std::string_view renderingModeName(WidgetRenderingMode mode);
std::optional<WidgetRenderingMode> renderingModeNamed(std::string_view name);

}  // namespace platform::widgetkit
