/*
 * Builds colours whose components stay within 0...1 and writes them as text. A style carries only
 * its kind and an opacity, so it is written by name, while an sRGB colour is written as hex bytes.
 */
#include "platform/ui/color.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace platform::ui {
namespace {

double unit(double value) {
  // std::clamp returns NaN unchanged, so NaN has to be caught first.
  return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

int byte(double value) {
  return static_cast<int>(std::lround(unit(value) * 255));
}

}  // namespace

Color Color::sRGB(double red, double green, double blue, double opacity) {
  Color color(Kind::sRGB);
  color.red_ = unit(red);
  color.green_ = unit(green);
  color.blue_ = unit(blue);
  color.alpha_ = unit(opacity);
  return color;
}

Color Color::opacity(double opacity) const {
  Color color = *this;
  color.alpha_ = unit(alpha_ * unit(opacity));
  return color;
}

std::string Color::description() const {
  if (kind_ == Kind::sRGB) {
    std::array<char, 16> text{};
    // Compares the rounded byte, not alpha itself: 0.999 x 255 = 254.7 rounds to 255, so that
    // colour is written without its opacity digits.
    if (byte(alpha_) == 255) {
      std::snprintf(text.data(), text.size(), "#%02x%02x%02x", byte(red_), byte(green_),
                    byte(blue_));
    } else {
      std::snprintf(text.data(), text.size(), "#%02x%02x%02x%02x", byte(red_), byte(green_),
                    byte(blue_), byte(alpha_));
    }
    return text.data();
  }
  std::string name;
  switch (kind_) {
    case Kind::primary:
      name = "primary";
      break;
    case Kind::secondary:
      name = "secondary";
      break;
    case Kind::tertiaryFill:
      name = "tertiaryFill";
      break;
    case Kind::clear:
    case Kind::sRGB:
      name = "clear";
      break;
  }
  // Clear takes no opacity suffix, whatever its alpha.
  if (alpha_ != 1 && kind_ != Kind::clear) {
    std::array<char, 32> opacity{};
    std::snprintf(opacity.data(), opacity.size(), "@%.4g", alpha_);
    name += opacity.data();
  }
  return name;
}

}  // namespace platform::ui
