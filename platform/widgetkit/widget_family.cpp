/*
 * Maps widget families to names and back through one shared table, and to fixed sizes in points.
 */
#include "platform/widgetkit/widget_family.h"

#include <array>
#include <utility>

namespace platform::widgetkit {
namespace {

constexpr std::array<std::pair<WidgetFamily, std::string_view>, 4> kNames{{
    {WidgetFamily::systemSmall, "small"},
    {WidgetFamily::systemMedium, "medium"},
    {WidgetFamily::systemLarge, "large"},
    {WidgetFamily::systemExtraLarge, "extraLarge"},
}};

}  // namespace

std::string_view familyName(WidgetFamily family) {
  for (const auto& [value, name] : kNames) {
    if (value == family) return name;
  }
  // Reached only by a value that is no enumerator, since the table lists all four.
  return "small";
}

// The match is exact: "Small" gives nothing.
std::optional<WidgetFamily> familyNamed(std::string_view name) {
  for (const auto& [value, known] : kNames) {
    if (known == name) return value;
  }
  return std::nullopt;
}

WidgetSize familySize(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::systemSmall:
      return {170, 170};
    case WidgetFamily::systemMedium:
      return {364, 170};
    case WidgetFamily::systemLarge:
      return {364, 382};
    case WidgetFamily::systemExtraLarge:
      return {768, 382};
  }
  // The same fallback as in familyName: the small family.
  return {170, 170};
}

}  // namespace platform::widgetkit
