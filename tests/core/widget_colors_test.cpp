/*
 * Checks how widget colours are read from text and chosen for drawing, along with the fonts of the
 * visual style. The hex tests pass strings straight to the colour and number readers. The palette
 * tests edit the sample JSON, encode it and decode it again, so a colour takes the path from
 * document text to the finished Color. The expected values are built by one helper, and one shared
 * fallback colour stands for both unreadable text and a missing accent.
 */
#include <gtest/gtest.h>

#include "tests/support/snapshot_fixture.h"
#include "widgets/core/snapshot_decoder.h"
#include "widgets/core/widget_hex_color.h"
#include "widgets/core/widget_visual_colors.h"
#include "widgets/core/widget_visual_style.h"

namespace {

using platform::ui::Color;
using plenda::widgetHexColor;
using plenda::WidgetVisualColors;

// Channels are given as 0 to 255 and scaled to 0 to 1, but opacity is already a fraction. An alpha
// byte must therefore be divided by the caller, as in 128 / 255.0.
Color rgb(int r, int g, int b, double opacity = 1) {
  return Color::sRGB(r / 255.0, g / 255.0, b / 255.0, opacity);
}

const Color kFallback = rgb(0x11, 0xab, 0xac);

TEST(WidgetHexColor, ReadsSixAndEightDigitsAndFallsBackOtherwise) {
  struct Case {
    const char* text;
    Color expected;
  };
  // Length is judged with the sign included and the value then fills the channels from the right.
  // "+ff800" has six characters and the value 0xff800, which is 0x0ff800 and so gives 0f, f8, 00.
  // "#+abcdef1" has eight and gives 0a, bc, de with alpha f1. A minus passes only when the number
  // is zero.
  const Case cases[] = {
      {"#ff8000", rgb(255, 128, 0)},
      {"FF8000", rgb(255, 128, 0)},
      {"#Ff8000", rgb(255, 128, 0)},
      {"#ff800080", rgb(255, 128, 0, 128 / 255.0)},
      {"#00000000", rgb(0, 0, 0, 0)},
      // The sign rule: "+" is skipped, so fewer digits are read.
      {"+ff800", rgb(0x0f, 0xf8, 0x00)},
      {"#+abcdef1", rgb(0x0a, 0xbc, 0xde, 0xf1 / 255.0)},
      {"-00000", rgb(0, 0, 0)},
      {"#-0000000", rgb(0, 0, 0, 0)},
      // Everything else gives the fallback at full opacity.
      {"-00001", kFallback},
      {"#-1000000", kFallback},
      {"##ff8000", kFallback},
      {"#fff", kFallback},
      {"#ffff", kFallback},
      {"", kFallback},
      {"#", kFallback},
      {" #ff8000", kFallback},
      {"#ff800", kFallback},
      {"#ff80000", kFallback},
      {"#ff8000ff00", kFallback},
      {"#gg8000", kFallback},
      {"0x1234", kFallback},
      {"#0x123456", kFallback},
      {"#ff 800", kFallback},
      {"#ff8000\n", kFallback},
      {"#+-123456", kFallback},
      {"#ｆｆ８０００", kFallback},
  };
  for (const auto& c : cases) EXPECT_EQ(widgetHexColor(c.text), c.expected) << '"' << c.text << '"';
}

// The reader yields an optional 32-bit number: ffffffff still fits, while 100000000 is one more
// and is refused rather than wrapped to 0. One sign is allowed, and at least one digit must follow
// it.
TEST(WidgetHexColor, NumberReaderIsStrict) {
  EXPECT_EQ(plenda::readWidgetHexNumber("ffffffff"), 0xffffffffu);
  EXPECT_EQ(plenda::readWidgetHexNumber("+0"), 0u);
  EXPECT_EQ(plenda::readWidgetHexNumber("-000"), 0u);
  EXPECT_FALSE(plenda::readWidgetHexNumber("100000000"));
  EXPECT_FALSE(plenda::readWidgetHexNumber("+"));
  EXPECT_FALSE(plenda::readWidgetHexNumber("-"));
  EXPECT_FALSE(plenda::readWidgetHexNumber("-01"));
  EXPECT_FALSE(plenda::readWidgetHexNumber("++1"));
  EXPECT_FALSE(plenda::readWidgetHexNumber(""));
}

class VisualColors : public ::testing::Test {
 protected:
  // The callback edits the JSON tree before it is encoded, so the change is seen by the decoder
  // just like content of a real document.
  static plenda::SharedSnapshot snapshot(
      const std::function<void(plenda::testing::JSONValue&)>& change) {
    auto json = plenda::testing::sampleSnapshot();
    change(json);
    return plenda::shareSnapshot(plenda::decodeWidgetSnapshot(plenda::testing::dumpJSON(json)));
  }
  // The readable entries are all different, so a getter that took the wrong entry would show up as
  // a wrong number.
  static plenda::testing::JSONValue palette() {
    return plenda::testing::JSONValue::Object{
        {"surface", "#010101"},           {"todaySurface", "#020202"},
        {"foreground", "#030303"},        {"secondaryForeground", "#040404"},
        {"grid", "not a colour"},         {"accent", "#050505"},
        {"holidayForeground", "#060606"}, {"holidayBackground", "#070707"},
        {"workForeground", "#080808"},    {"workBackground", "#090909"}};
  }
};

TEST_F(VisualColors, DefaultsWithoutSnapshotByScheme) {
  // The second argument selects the monochrome style and the third the dark scheme, as the later
  // tests show by switching one at a time.
  const WidgetVisualColors light(nullptr, false, false);
  EXPECT_EQ(light.accent(), kFallback);
  EXPECT_EQ(light.foreground(), rgb(0x24, 0x24, 0x24));
  EXPECT_EQ(light.secondaryForeground(), rgb(0x61, 0x61, 0x61));
  EXPECT_EQ(light.surface(), rgb(0xff, 0xff, 0xff));
  // The grid line is translucent, 102 / 255 = 0.4, and has the same value in both schemes.
  EXPECT_EQ(light.grid(), rgb(0xd1, 0xd1, 0xd1, 102 / 255.0));
  const WidgetVisualColors dark(nullptr, false, true);
  EXPECT_EQ(dark.foreground(), rgb(0xff, 0xff, 0xff));
  EXPECT_EQ(dark.secondaryForeground(), rgb(0xad, 0xad, 0xad));
  EXPECT_EQ(dark.surface(), rgb(0x29, 0x29, 0x29));
  EXPECT_EQ(dark.grid(), light.grid());
}

TEST_F(VisualColors, OnlyTheAccentFallsBackToTheSnapshotsAccentColour) {
  const auto red = snapshot([](auto& json) {
    plenda::testing::member(json, "accentColor") = "#ff0000";
    // A palette would win over accentColor, so it has to go for the accent to come from the
    // snapshot's own colour.
    json.object()->erase("calendarPalette");
  });
  EXPECT_EQ(WidgetVisualColors(red, false, false).accent(), rgb(255, 0, 0));
  EXPECT_EQ(WidgetVisualColors(red, false, false).foreground(), rgb(0x24, 0x24, 0x24));
  EXPECT_EQ(WidgetVisualColors(red, false, true).foreground(), rgb(0xff, 0xff, 0xff));
  EXPECT_EQ(WidgetVisualColors(red, false, true).surface(), rgb(0x29, 0x29, 0x29));
}

TEST_F(VisualColors, CalendarPaletteWinsAndAnUnreadableEntryGivesTheParsersFallback) {
  const auto painted = snapshot([](auto& json) {
    plenda::testing::member(json, "accentColor") = "#ff0000";
    plenda::testing::member(json, "calendarPalette") = palette();
  });
  // A palette colour replaces the default of either scheme, so light and dark must agree here.
  for (const bool dark : {false, true}) {
    const WidgetVisualColors colors(painted, false, dark);
    EXPECT_EQ(colors.accent(), rgb(5, 5, 5));
    EXPECT_EQ(colors.foreground(), rgb(3, 3, 3));
    EXPECT_EQ(colors.secondaryForeground(), rgb(4, 4, 4));
    EXPECT_EQ(colors.surface(), rgb(1, 1, 1));
    // The palette's grid text cannot be read. The result is the parser's fallback, neither the
    // scheme's grey grid nor the snapshot's red accent.
    EXPECT_EQ(colors.grid(), kFallback);
  }
}

TEST_F(VisualColors, MonochromeUsesThePlainStylesWhateverTheSnapshotHolds) {
  const auto painted =
      snapshot([](auto& json) { plenda::testing::member(json, "calendarPalette") = palette(); });
  // The empty pointer and the painted snapshot must give identical results, which shows that
  // monochrome is decided before the palette is consulted.
  for (const auto& source : {plenda::SharedSnapshot(), painted}) {
    const WidgetVisualColors colors(source, true, false);
    EXPECT_EQ(colors.accent(), Color::primary());
    EXPECT_EQ(colors.foreground(), Color::primary());
    EXPECT_EQ(colors.secondaryForeground(), Color::secondary());
    EXPECT_EQ(colors.surface(), Color::clear());
    EXPECT_EQ(colors.grid(), Color::primary().opacity(0.22));
  }
}

TEST(WidgetVisualStyle, FiveFonts) {
  using platform::ui::FontWeight;
  EXPECT_EQ(plenda::WidgetVisualStyle::title(),
            platform::ui::Font::system(13, FontWeight::semibold));
  EXPECT_EQ(plenda::WidgetVisualStyle::body(), platform::ui::Font::system(12));
  EXPECT_EQ(plenda::WidgetVisualStyle::caption(), platform::ui::Font::system(11));
  EXPECT_EQ(plenda::WidgetVisualStyle::detail(), platform::ui::Font::system(10));
  EXPECT_EQ(plenda::WidgetVisualStyle::button(),
            platform::ui::Font::system(12, FontWeight::semibold));
  // Comparing addresses checks that each call returns a reference to one lasting object and not to
  // a new one.
  EXPECT_EQ(&plenda::WidgetVisualStyle::title(), &plenda::WidgetVisualStyle::title());
}

}  // namespace
