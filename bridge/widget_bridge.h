#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace plenda {

// The widget kinds of the extension, in bundle order; reload requests name
// only these.
inline constexpr std::array<std::string_view, 4> kWidgetBridgeKinds = {
    "DayPlenda", "CalendarOverview", "CalendarMonth", "TomatoFocus"};

// The work behind the five C functions of plenda_widget_bridge.h, with the
// same arguments, results and ownership rules. None of them throws.
std::int32_t plendaWidgetBridgeABIVersion() noexcept;
void plendaWidgetFreeString(char* string) noexcept;
char* plendaWidgetContainerPath(const char* identifier, char** error) noexcept;
std::int32_t plendaWidgetReloadTimelines(char** error) noexcept;
std::int32_t plendaWidgetReloadKind(const char* kind, char** error) noexcept;

}  // namespace plenda
