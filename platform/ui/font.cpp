/*
 * Builds font descriptions and holds the fixed sizes, weights and names that go with them. A text
 * style is turned into a point size and weight when the font is made, and the functions that
 * change a font return an altered copy. Line height is worked out from the point size alone, so it
 * does not depend on an installed font.
 */
#include "platform/ui/font.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {
namespace {

double clampFontSize(double size) {
  // NaN must be tested by itself, since it fails the <= 0 comparison; infinity falls to the cap
  // below.
  if (std::isnan(size) || size <= 0) return 0;
  return std::min(size, kMaxFontSize);
}

}  // namespace

Font Font::system(double size, FontWeight weight, FontDesign design) {
  Font font;
  font.size = clampFontSize(size);
  font.weight = weight;
  font.design = design;
  return font;
}

Font Font::system(TextStyle style) {
  Font font = system(textStylePointSize(style), textStyleWeight(style));
  // The numeric overload leaves textStyle unset, so it is filled in afterwards.
  font.textStyle = style;
  return font;
}

Font Font::withWeight(FontWeight value) const {
  Font font = *this;
  font.weight = value;
  return font;
}

Font Font::withDesign(FontDesign value) const {
  Font font = *this;
  font.design = value;
  return font;
}

Font Font::withMonospacedDigit() const {
  Font font = *this;
  font.monospacedDigit = true;
  return font;
}

Font Font::scaled(double factor) const {
  Font font = *this;
  // textStyle is kept, so title2 scaled by 0.5 has size 8.5 but still names title2; size is the
  // value that counts.
  font.size = clampFontSize(size * factor);
  return font;
}

double Font::lineHeight() const {
  return lineHeightForPointSize(size);
}

double lineHeightForPointSize(double size) {
  // Size 13 gives 15.6 and so 16; size 11 gives 13.2 and so 13. The size is clamped again because
  // Font::size is a public field that can be set directly.
  return std::round(1.2 * clampFontSize(size));
}

// The desktop platform's sizes of its text styles.
double textStylePointSize(TextStyle style) {
  switch (style) {
    case TextStyle::largeTitle:
      return 26;
    case TextStyle::title:
      return 22;
    case TextStyle::title2:
      return 17;
    case TextStyle::title3:
      return 15;
    case TextStyle::headline:
    case TextStyle::body:
      return 13;
    case TextStyle::callout:
      return 12;
    case TextStyle::subheadline:
      return 11;
    case TextStyle::footnote:
    case TextStyle::caption:
      return 10;
    case TextStyle::caption2:
      return 10;
  }
  // Reached only by a value outside the enum; it is given the body size.
  return 13;
}

FontWeight textStyleWeight(TextStyle style) {
  // Headline and body share 13 points, so weight is what tells them apart.
  return style == TextStyle::headline ? FontWeight::bold : FontWeight::regular;
}

std::string_view fontWeightName(FontWeight weight) {
  switch (weight) {
    case FontWeight::ultraLight:
      return "ultraLight";
    case FontWeight::thin:
      return "thin";
    case FontWeight::light:
      return "light";
    case FontWeight::regular:
      return "regular";
    case FontWeight::medium:
      return "medium";
    case FontWeight::semibold:
      return "semibold";
    case FontWeight::bold:
      return "bold";
    case FontWeight::heavy:
      return "heavy";
    case FontWeight::black:
      return "black";
  }
  return "regular";
}

std::string_view fontDesignName(FontDesign design) {
  switch (design) {
    case FontDesign::standard:
      // The name differs from the enumerator because default is a C++ keyword.
      return "default";
    case FontDesign::rounded:
      return "rounded";
    case FontDesign::monospaced:
      return "monospaced";
    case FontDesign::serif:
      return "serif";
  }
  return "default";
}

std::string_view textStyleName(TextStyle style) {
  switch (style) {
    case TextStyle::largeTitle:
      return "largeTitle";
    case TextStyle::title:
      return "title";
    case TextStyle::title2:
      return "title2";
    case TextStyle::title3:
      return "title3";
    case TextStyle::headline:
      return "headline";
    case TextStyle::body:
      return "body";
    case TextStyle::callout:
      return "callout";
    case TextStyle::subheadline:
      return "subheadline";
    case TextStyle::footnote:
      return "footnote";
    case TextStyle::caption:
      return "caption";
    case TextStyle::caption2:
      return "caption2";
  }
  return "body";
}

}  // namespace platform::ui
