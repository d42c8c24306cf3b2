#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
enum class FontDesign { standard, rounded, monospaced, serif };
// The platform's text styles; each stands for a fixed point size.
enum class TextStyle {
  largeTitle,
  title,
  title2,
  title3,
  headline,
  body,
  callout,
  subheadline,
  footnote,
  caption,
  caption2
};

// The system font at a size, weight and design. Only the description lives
// here: the layout never sees font files, it asks a TextMeasurer for widths.
struct Font {
  double size = 13;
  FontWeight weight = FontWeight::regular;
  FontDesign design = FontDesign::standard;
  bool monospacedDigit = false;
  // Set when the font was made from a text style ("title2").
  std::optional<TextStyle> textStyle;

  // A size that is NaN or negative becomes 0, a huge one is capped.
  static Font system(double size, FontWeight weight = FontWeight::regular,
                     FontDesign design = FontDesign::standard);
  static Font system(TextStyle style);
  // The platform's body style, which text without a font of its own uses.
  static Font body() { return system(TextStyle::body); }

  Font withWeight(FontWeight weight) const;
  Font withDesign(FontDesign design) const;
  Font withMonospacedDigit() const;
  Font scaled(double factor) const;

  // Height of one line: round(1.2 x point size), from a fixed table rather
  // than the installed font, so counts derived from heights are exact.
  double lineHeight() const;

  friend bool operator==(const Font&, const Font&) = default;
};

inline constexpr double kMaxFontSize = 1000;

double textStylePointSize(TextStyle style);
FontWeight textStyleWeight(TextStyle style);
std::string_view fontWeightName(FontWeight weight);
std::string_view fontDesignName(FontDesign design);
std::string_view textStyleName(TextStyle style);

// round(1.2 x size) for a clamped size.
double lineHeightForPointSize(double size);

}  // namespace platform::ui
