// Text as the renderer draws it, on real fonts: glyphs whole where they
// reach past their box, every script of a title in some font (emoji in
// colour, or as their shape where the widget is not drawn in full colour),
// strike lines as long as the drawn text, and line breaks that cut a text
// as truncation does.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/render/font_set.h"
#include "platform/ui/render/handles.h"
#include "platform/ui/render/pango_text.h"
#include "platform/ui/render/pango_text_measurer.h"
#include "platform/ui/render/shown_text.h"
#include "platform/ui/render/widget_renderer.h"
#include "platform/ui/shape.h"
#include "platform/ui/spacer.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_layout.h"
#include "tests/support/layout_queries.h"
#include "tests/ui/picture.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetRenderingMode;
using plenda::testing::Picture;
using plenda::testing::Pixel;

const ui::Font kTwelve = ui::Font::system(12);
constexpr double kScale = ui::kPictureScale;

class TextDrawing : public ::testing::Test {
 protected:
  ui::WidgetLayout layOut(const ui::View& view, ui::Size size,
                          ui::EnvironmentValues environment = {}) {
    return ui::layoutWidget(view, size, environment, measurer);
  }
  ui::PangoTextMeasurer measurer;
};

// The first and last row, or column, of pixels that hold what a test looks
// for; none found: first > last.
struct Span {
  int first = INT_MAX;
  int last = INT_MIN;
  bool found() const { return first <= last; }
  void add(int at) {
    first = std::min(first, at);
    last = std::max(last, at);
  }
};

bool isDark(const Pixel& pixel) {
  return pixel[3] == 255 && std::max({pixel[0], pixel[1], pixel[2]}) < 0x80;
}

bool isRed(const Pixel& pixel) {
  return pixel[3] == 255 && pixel[0] > 0xc0 && pixel[1] < 0x60 && pixel[2] < 0x60;
}

// Rows and columns of the whole picture's height between two x positions
// (points) where `matches` holds.
std::pair<Span, Span> spans(const Picture& picture, double minX, double maxX,
                            const std::function<bool(const Pixel&)>& matches) {
  Span rows;
  Span columns;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = static_cast<int>(minX * kScale); x < static_cast<int>(maxX * kScale); ++x) {
      if (!matches(picture.at(x, y))) continue;
      rows.add(y);
      columns.add(x);
    }
  }
  return {rows, columns};
}

TEST_F(TextDrawing, GlyphsDrawWholeAboveAndBelowTheirBoxUnlessAViewClipsThem) {
  // Each title's ink reaches past the 14-point box of a 12-point line:
  // descenders below it, the marks of Devanagari and Thai above it. Beside
  // the text under test, the same title on the middle line of three, where
  // nothing can cut it, shows how far its glyphs reach.
  const std::string titles[] = {"gjpqy gap", "हिंदी ที่"};
  const auto line = [](const std::string& title) {
    return ui::Text(title).font(kTwelve).foregroundStyle(ui::Color::black()).lineLimit(1);
  };
  const auto canvas = [](const std::string& title, bool layered) {
    return ui::Canvas([title, layered](ui::GraphicsContext& context, ui::Size) {
             const ui::Rect rect{0, 20, 120, 14};
             if (!layered) return context.draw(title, kTwelve, ui::Color::black(), rect);
             context.drawLayer([&](ui::GraphicsContext& layer) {
               layer.draw(title, kTwelve, ui::Color::black(), rect);
             });
           })
        .frame(ui::FixedFrame{.width = 120, .height = 60});
  };
  struct Case {
    const char* name;
    std::function<ui::View(const std::string&)> view;
    bool whole;
  };
  const Case cases[] = {
      {"a one-line text", line, true},
      {"in a compositing group",
       [&](const std::string& title) { return line(title).compositingGroup(); }, true},
      {"under a shadow",
       [&](const std::string& title) { return line(title).shadow(ui::Color::white(), 0); }, true},
      {"drawn by a canvas", [&](const std::string& title) { return canvas(title, false); }, true},
      {"in a canvas's layer", [&](const std::string& title) { return canvas(title, true); }, true},
      {"clipped by its own view", [&](const std::string& title) { return line(title).clipped(); },
       false},
  };
  for (const auto& c : cases) {
    for (const auto& title : titles) {
      const std::string reference = "\n" + title + "\n";
      const auto layout =
          layOut(ui::HStack(ui::VerticalAlignment::top, 20,
                            {ui::Text(reference).font(kTwelve).foregroundStyle(ui::Color::black()),
                             c.view(title)})
                     .containerBackground(ui::Color::white()),
                 {300, 100});
      const Picture picture(ui::renderPNG(layout));
      ASSERT_TRUE(picture.ok());
      const auto& whole = plenda::testing::textNode(layout.root, reference);
      const auto canvases = plenda::testing::nodesOfKind(layout.root, ui::NodeKind::canvas);
      const ui::Rect probe = canvases.empty() ? plenda::testing::textNode(layout.root, title).frame
                                              : canvases.front()->frame;
      // The tops of the two lines, in pixels.
      const int wholeTop = static_cast<int>((whole.frame.minY() + 14) * kScale);
      const int probeTop = static_cast<int>((probe.minY() + (canvases.empty() ? 0 : 20)) * kScale);

      const Span expected = spans(picture, whole.frame.minX(), whole.frame.maxX(), isDark).first;
      const Span drawn = spans(picture, probe.minX(), probe.maxX(), isDark).first;
      ASSERT_TRUE(expected.found() && drawn.found()) << c.name << ": " << title;
      // The title does reach past its box.
      EXPECT_TRUE(expected.first < wholeTop || expected.last >= wholeTop + 14 * kScale) << title;
      if (c.whole) {
        EXPECT_EQ(drawn.first - probeTop, expected.first - wholeTop) << c.name << ": " << title;
        EXPECT_EQ(drawn.last - probeTop, expected.last - wholeTop) << c.name << ": " << title;
      } else {
        EXPECT_GE(drawn.first, probeTop) << c.name << ": " << title;
        EXPECT_LT(drawn.last, probeTop + 14 * kScale) << c.name << ": " << title;
      }
    }
  }
}

TEST_F(TextDrawing, AStrikeLineEndsWhereTheDrawnTextEndsInEveryScript) {
  // Red lines through black titles cut to 100 points: the line starts and
  // ends with the ink of the glyphs, "…" included, on whichever side the
  // script puts it.
  struct Case {
    const char* title;
    bool truncated;
  };
  const Case cases[] = {
      {"A completed title far too long to fit", true},
      {"这是一个非常非常长的中文待办事项标题", true},
      {"שלום עולם משימה ארוכה מאוד מאוד", true},
      {"مهمة طويلة جدا جدا باللغة العربية", true},
      {"Done", false},
  };
  for (const auto& c : cases) {
    const auto layout = layOut(ui::HStack(ui::VerticalAlignment::center, 0,
                                          {ui::Text(c.title)
                                               .strikethrough(true, ui::Color::sRGB(1, 0, 0))
                                               .font(kTwelve)
                                               .foregroundStyle(ui::Color::black())
                                               .lineLimit(1)
                                               .frame(ui::FlexibleFrame{.maxWidth = 100}),
                                           ui::Spacer(0)})
                                   .containerBackground(ui::Color::white()),
                               {150, 40});
    const auto& text = plenda::testing::textNode(layout.root, c.title);
    EXPECT_EQ(text.text->truncated, c.truncated) << c.title;
    const Picture picture(ui::renderPNG(layout));
    ASSERT_TRUE(picture.ok());
    // Some ink of every glyph lies above or below the line.
    const Span ink = spans(picture, 0, 150, isDark).second;
    const Span line = spans(picture, 0, 150, isRed).second;
    ASSERT_TRUE(ink.found() && line.found()) << c.title;
    EXPECT_NEAR(line.first, ink.first, 1) << c.title;
    EXPECT_NEAR(line.last, ink.last, 1) << c.title;
  }
}

TEST_F(TextDrawing, ALineBreakPastTheLineLimitEndsTheLastLineWithAnEllipsis) {
  // Measured and drawn as the same text with "…" where the line breaks.
  struct Case {
    const char* text;
    const char* shown;
    int maxLines;
    std::optional<double> wrap;
  };
  const Case cases[] = {
      {"Line one\nLine two", "Line one…", 1, std::nullopt},
      {"Line one\nLine two", "Line one…", 1, 200},
      {"Line one\r\nLine two", "Line one…", 1, 200},
      {"Line one\u2028Line two", "Line one…", 1, 200},
      {"Line one\n", "Line one…", 1, 200},
      {"Line one\nLine two", "Line one…", 1, 40},  // the "…" cut in too
      {"a\nb\nc", "a\nb…", 2, 200},
      {"A long first line that wraps\nand more", "A long first line that wraps…", 2, 100},
  };
  for (const auto& c : cases) {
    const auto cut = measurer.measure(c.text, kTwelve, c.wrap, c.maxLines);
    const auto shown = measurer.measure(c.shown, kTwelve, c.wrap, c.maxLines);
    EXPECT_TRUE(cut.truncated) << c.text;
    EXPECT_EQ(cut.lines, shown.lines) << c.text;
    EXPECT_DOUBLE_EQ(cut.width, shown.width) << c.text;
  }
  // Without a limit every line shows.
  EXPECT_EQ(measurer.measure("Line one\nLine two", kTwelve, 200.0, 0).lines, 2);
  EXPECT_FALSE(measurer.measure("Line one\nLine two", kTwelve, 200.0, 0).truncated);

  const auto picture = [&](const std::string& title) {
    return ui::renderPNG(layOut(ui::Text(title)
                                    .font(kTwelve)
                                    .lineLimit(1)
                                    .frame(ui::FixedFrame{.width = 150})
                                    .containerBackground(ui::Color::white()),
                                {170, 40}));
  };
  EXPECT_EQ(picture("Line one\nLine two"), picture("Line one…"));
}

// The glyphs Pango picked for a text of one line.
std::vector<PangoGlyph> glyphsOf(const std::string& text) {
  const ui::handles::Owned<PangoContext> context(
      pango_font_map_create_context(ui::pango_text::fontMap()));
  ui::pango_text::configureContext(context.get());
  const ui::pango_text::ShownText shown(
      ui::handles::Owned<PangoLayout>(pango_layout_new(context.get())), text, kTwelve, std::nullopt,
      1);
  std::vector<PangoGlyph> glyphs;
  for (PangoLayoutLine* line : shown.lines()) {
    for (const GSList* run = line->runs; run; run = run->next) {
      const auto* item = static_cast<const PangoGlyphItem*>(run->data);
      for (int i = 0; i < item->glyphs->num_glyphs; ++i)
        glyphs.push_back(item->glyphs->glyphs[i].glyph);
    }
  }
  return glyphs;
}

TEST_F(TextDrawing, EveryScriptOfATitleHasAGlyph) {
  // A character that no font has is drawn as a box with its code.
  const std::string titles[] = {
      "🎉 Birthday party for 妈妈 🎂 bring cake",
      "✅👍🏽",
      "สวัสดีครับ",
      "नमस्ते दुनिया",
      "שלום עולם",
      "مرحبا بالعالم",
      "한국어 할 일",
      "日本語のタスク",
      "Ελληνικά Русский Tiếng Việt ✓ → ★",
  };
  for (const auto& title : titles) {
    const auto glyphs = glyphsOf(title);
    EXPECT_FALSE(glyphs.empty()) << title;
    EXPECT_EQ(std::count_if(glyphs.begin(), glyphs.end(),
                            [](PangoGlyph glyph) { return glyph & PANGO_GLYPH_UNKNOWN_FLAG; }),
              0)
        << title;
  }
  // Emoji come from the emoji font, which draws a hand and its skin tone as
  // one glyph (a font of black and white symbols has the hand alone).
  EXPECT_EQ(glyphsOf("✅👍🏽").size(), 2u);
}

TEST_F(TextDrawing, TheFontsAreTheTextFaceAndItsFallbacksOnly) {
  // Fontconfig sorts all the fonts it is given for every size and weight a
  // picture uses: the system's other fonts are left out.
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(ui::pango_text::fontMap(), &families, &count);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    // Pango lists the generic families too, whatever fonts there are.
    const std::string name = pango_font_family_get_name(families[i]);
    if (name != "Sans" && name != "Serif" && name != "Monospace" && name != "System-ui")
      names.push_back(name);
  }
  g_free(families);
  for (const char* expected :
       {ui::pango_text::kFontFamily, "Noto Color Emoji", "Noto Sans Thai", "Noto Sans Devanagari"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  EXPECT_LE(names.size(), 30u);
  for (const auto& name : names) EXPECT_EQ(name.rfind("Noto ", 0), 0u) << name;
}

TEST_F(TextDrawing, EmojiKeepTheirColoursInFullColourAndAreShapesInTheOtherModes) {
  // "✅" is a green square with a white tick. Where the widget is not drawn
  // in full colour it is a square of the text's colour, or a hole where it
  // is cut out of a shape; no pixel of the picture is coloured then.
  const auto title = ui::Text("✅✅").font(ui::Font::system(20)).lineLimit(1);
  const auto cutOut =
      ui::Canvas([](ui::GraphicsContext& context, ui::Size) {
        context.drawLayer([](ui::GraphicsContext& layer) {
          layer.fill(ui::Path::rectangle({0, 0, 60, 30}), ui::Color::primary());
          layer.blendMode = ui::BlendMode::destinationOut;
          layer.draw("✅✅", ui::Font::system(20), ui::Color::primary(), {5, 3, 50, 24});
        });
      }).frame(ui::FixedFrame{.width = 60, .height = 30});
  ui::EnvironmentValues vibrant;
  vibrant.colorScheme = ui::ColorScheme::dark;
  vibrant.widgetRenderingMode = WidgetRenderingMode::vibrant;
  ui::EnvironmentValues accented = vibrant;
  accented.widgetRenderingMode = WidgetRenderingMode::accented;
  const auto coloured = [](const Pixel& pixel) {
    return pixel[3] > 0xc0 &&
           std::max({pixel[0], pixel[1], pixel[2]}) - std::min({pixel[0], pixel[1], pixel[2]}) > 60;
  };
  struct Case {
    const char* name;
    ui::View view;
    ui::EnvironmentValues environment;
    bool inColour;
    std::function<bool(const Pixel&)> shape;  // a pixel of the emoji's shape
  };
  const auto bright = [](const Pixel& pixel) { return pixel[0] > 0xc0 && pixel[3] > 0xc0; };
  const auto dim = [](const Pixel& pixel) { return pixel[0] < 0x80; };
  const Case cases[] = {
      {"full colour", title.containerBackground(ui::Color::white()), {}, true, coloured},
      {"vibrant", title.containerBackground(ui::Color::clear()), vibrant, false, bright},
      {"accented", title.containerBackground(ui::Color::clear()), accented, false, bright},
      // Inside the cut-out rectangle (a bright tile), the emoji show the
      // dim backdrop.
      {"cut out", cutOut.containerBackground(ui::Color::clear()), vibrant, false, dim},
  };
  for (const auto& c : cases) {
    const auto layout = layOut(c.view, {100, 60}, c.environment);
    const Picture picture(ui::renderPNG(layout));
    ASSERT_TRUE(picture.ok()) << c.name;
    const auto texts = plenda::testing::nodesOfKind(layout.root, ui::NodeKind::text);
    const auto canvases = plenda::testing::nodesOfKind(layout.root, ui::NodeKind::canvas);
    const ui::Rect area = texts.empty() ? ui::Rect{canvases.at(0)->frame.minX() + 5,
                                                   canvases.at(0)->frame.minY() + 3, 50, 24}
                                        : texts.front()->frame;
    int colouredPixels = 0;
    int shapePixels = 0;
    int allShapePixels = 0;
    plenda::testing::forEachPixel(picture, {0, 0, 100, 60}, [&](const Pixel& pixel) {
      colouredPixels += coloured(pixel) ? 1 : 0;
      allShapePixels += c.shape(pixel) ? 1 : 0;
    });
    plenda::testing::forEachPixel(
        picture, {area.x - 2, area.y - 2, area.width + 4, area.height + 4},
        [&](const Pixel& pixel) { shapePixels += c.shape(pixel) ? 1 : 0; });
    EXPECT_EQ(colouredPixels > 0, c.inColour) << c.name;
    // Two squares of about 18 points at 2x: well over a thousand pixels,
    // scaled to the text's size (the emoji font's bitmaps are far larger).
    EXPECT_GT(shapePixels, 1000) << c.name;
    if (!texts.empty()) {
      EXPECT_EQ(allShapePixels, shapePixels) << c.name;
    }
  }
}

}  // namespace
