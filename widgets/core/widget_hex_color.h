#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/ui/color.h"

namespace plenda {

// The colour of a hex text from the host: one optional leading "#", then
// RRGGBB or RRGGBBAA in either letter case. Anything else gives "#11abac" at
// full opacity; it never fails.
platform::ui::Color widgetHexColor(std::string_view widgetHex);

// The base-16 reading behind it: digits and letters a-f in either case after
// one optional sign; "+" is ignored, "-" only allowed when every digit is 0.
// No blanks, no "0x", nothing else; the value must fit 32 bits.
std::optional<std::uint32_t> readWidgetHexNumber(std::string_view text);

}  // namespace plenda
