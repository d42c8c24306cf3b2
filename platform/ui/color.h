#pragma once

#include <string>

namespace platform::ui {

// A colour as a view asks for it: an sRGB value with opacity, or one of the
// platform's plain styles (primary, secondary, tertiary fill, clear) at an
// opacity. Styles are resolved only when drawn, against the colour scheme and
// rendering mode (see resolved_color.h).
class Color {
 public:
  enum class Kind { sRGB, primary, secondary, tertiaryFill, clear };

  // Components 0...1; out-of-range or NaN values are clamped.
  static Color sRGB(double red, double green, double blue, double opacity = 1);
  static Color primary() { return Color(Kind::primary); }
  static Color secondary() { return Color(Kind::secondary); }
  static Color tertiaryFill() { return Color(Kind::tertiaryFill); }
  static Color clear() { return Color(Kind::clear); }
  static Color white() { return sRGB(1, 1, 1); }
  static Color black() { return sRGB(0, 0, 0); }

  // The same colour with its opacity multiplied by `opacity` (0...1).
  Color opacity(double opacity) const;

  Kind kind() const { return kind_; }
  double red() const { return red_; }
  double green() const { return green_; }
  double blue() const { return blue_; }
  double alpha() const { return alpha_; }
  // Whether drawing it can never change a pixel.
  bool isInvisible() const { return kind_ == Kind::clear || alpha_ <= 0; }

  // "#11abac", "#d1d1d166" (opacity not 1), "primary", "primary@0.22".
  std::string description() const;

  friend bool operator==(const Color&, const Color&) = default;

 private:
  explicit Color(Kind kind) : kind_(kind) {}
  Kind kind_ = Kind::clear;
  double red_ = 0;
  double green_ = 0;
  double blue_ = 0;
  double alpha_ = 1;
};

}  // namespace platform::ui
