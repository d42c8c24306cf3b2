/*
 * Maps rendering modes to names and back through one shared table, so both directions agree.
 */
#include "platform/widgetkit/widget_rendering_mode.h"

#include <array>
#include <utility>

namespace platform::widgetkit {
namespace {

constexpr std::array<std::pair<WidgetRenderingMode, std::string_view>, 3> kNames{{
    {WidgetRenderingMode::fullColor, "fullColor"},
    {WidgetRenderingMode::accented, "accented"},
    {WidgetRenderingMode::vibrant, "vibrant"},
}};

}  // namespace

std::string_view renderingModeName(WidgetRenderingMode mode) {
  for (const auto& [value, name] : kNames) {
    if (value == mode) return name;
  }
  // Reached only by a value that is no enumerator.
  return "fullColor";
}

// The match is exact, case included; an unknown name gives nothing.
std::optional<WidgetRenderingMode> renderingModeNamed(std::string_view name) {
  for (const auto& [value, known] : kNames) {
    if (known == name) return value;
  }
  return std::nullopt;
}

}  // namespace platform::widgetkit
