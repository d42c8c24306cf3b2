/*
 * Turns hex colour text into a colour: widgetHexColor strips the "#" and checks the length,
 * readWidgetHexNumber reads the digits, and rgb splits the number into channels. Any refusal on
 * the way ends in the fallback colour.
 */
#include "widgets/core/widget_hex_color.h"

namespace plenda {
namespace {

constexpr std::uint32_t kFallbackRGB = 0x11abac;

// Bits above the lowest 24 are ignored. 0x11abac gives 17, 171 and 172, each divided by 255.
platform::ui::Color rgb(std::uint32_t value, double opacity) {
  return platform::ui::Color::sRGB(((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0,
                                   (value & 0xff) / 255.0, opacity);
}

std::optional<int> hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> readWidgetHexNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    const auto digit = hexDigit(c);
    if (!digit) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(*digit);
    // Checked after each digit, so value * 16 cannot overflow 64 bits, however long the text.
    // Leading zeros cost nothing.
    if (value > 0xffffffffULL) return std::nullopt;
  }
  if (negative && value != 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

platform::ui::Color widgetHexColor(std::string_view widgetHex) {
  if (!widgetHex.empty() && widgetHex.front() == '#') widgetHex.remove_prefix(1);
  // Only ASCII can be read, and each ASCII character is one character, so
  // counting bytes gives the same answers as counting characters.
  if (widgetHex.size() == 8) {
    // The last byte is the opacity: 11abac80 gives colour 0x11abac and 128 / 255, about 0.5.
    if (const auto value = readWidgetHexNumber(widgetHex))
      return rgb(*value >> 8, (*value & 0xff) / 255.0);
  } else if (widgetHex.size() == 6) {
    if (const auto value = readWidgetHexNumber(widgetHex)) return rgb(*value, 1);
  }
  return rgb(kFallbackRGB, 1);
}

}  // namespace plenda
