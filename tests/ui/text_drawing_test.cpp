// Text as the renderer draws it, on real fonts: glyphs whole where they
// reach past their box, every script of a title in some font and every run
// of a line on one baseline, emoji in colour (or by their luminance where the
// widget is not drawn in full colour), strike lines through the drawn text
// that leave the cut mark clear, one mark for every cut, and line breaks that
// cut a text as truncation does.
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
  // descenders below it, the marks of Devanagari, Thai and (most) Khmer
  // above it. Beside the text under test, the same title on the middle line
  // of three, where nothing can cut it, shows how far its glyphs reach (the
  // first line holds a zero-width space: a text's leading line breaks are
  // not shown).
  const std::string titles[] = {"gjpqy gap", "हिंदी ที่ ញ៉ុំ"};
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
      const std::string reference = "\u200b\n" + title + "\n";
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

TEST_F(TextDrawing, EveryRunOfALineSitsOnOneBaselineWhateverComesFirst) {
  // Thai "ดี" after Latin, Chinese, emoji or Devanagari, or alone, ends on
  // the same row of pixels; and what comes before it sits where it sits on
  // its own, as no font of the line moves the line in its frame.
  const ui::Font font = ui::Font::system(20);
  const std::string thai = "ดี";
  struct Drawn {
    ui::Rect frame;
    std::string png;
  };
  const auto draw = [&](const std::string& title) {
    const auto layout = layOut(ui::Text(title)
                                   .font(font)
                                   .foregroundStyle(ui::Color::black())
                                   .lineLimit(1)
                                   .frame(ui::FixedFrame{.width = 220, .height = 30})
                                   .containerBackground(ui::Color::white()),
                               {240, 40});
    return Drawn{plenda::testing::textNode(layout.root, title).frame, ui::renderPNG(layout)};
  };
  // Anything but the white background: emoji are not dark.
  const auto inked = [](const Pixel& pixel) {
    return pixel[3] == 255 && std::min({pixel[0], pixel[1], pixel[2]}) < 0xc0;
  };
  const auto lowestRow = [&](const Drawn& drawn, double from, double to) {
    const Picture picture(drawn.png);
    EXPECT_TRUE(picture.ok());
    return spans(picture, drawn.frame.minX() + from, drawn.frame.minX() + to, inked).first.last;
  };
  const Drawn alone = draw(thai);
  const int thaiBottom = lowestRow(alone, 0, alone.frame.width);
  for (const std::string before : {"m", "日", "🎉", "नमस्ते", "Ab 日本"}) {
    const std::string title = before + " " + thai;
    const Drawn line = draw(title);
    const double thaiStart = measurer.measure(before + " ", font, std::nullopt, 1).width;
    EXPECT_NEAR(lowestRow(line, thaiStart, line.frame.width), thaiBottom, 1) << title;
    const Drawn first = draw(before);
    EXPECT_NEAR(lowestRow(line, 0, thaiStart), lowestRow(first, 0, first.frame.width), 1) << title;
  }
}

TEST_F(TextDrawing, AStrikeLineRunsThroughTheTextAndLeavesTheCutMarkClear) {
  // Red lines through black titles cut to 100 points: the line starts with
  // the ink of the glyphs, on whichever side the script starts, and ends
  // with the ink of the title's own text, so that the mark of the cut (the
  // centred one after Chinese lies at the line's height) stays in sight.
  struct Case {
    const char* title;
    bool truncated;
    bool rightToLeft;
  };
  const Case cases[] = {
      {"A completed title far too long to fit", true, false},
      {"这是一个非常非常长的中文待办事项标题", true, false},
      {"שלום עולם משימה ארוכה מאוד מאוד", true, true},
      {"مهمة طويلة جدا جدا باللغة العربية", true, true},
      {"Done", false, false},
  };
  // A mark is most of an em wide (12 points at 2x).
  constexpr int kMarkInk = 8;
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
    if (!c.truncated) {
      EXPECT_NEAR(line.first, ink.first, 1) << c.title;
      EXPECT_NEAR(line.last, ink.last, 1) << c.title;
    } else if (c.rightToLeft) {
      EXPECT_NEAR(line.last, ink.last, 1) << c.title;
      EXPECT_GE(line.first - ink.first, kMarkInk) << c.title;
    } else {
      EXPECT_NEAR(line.first, ink.first, 1) << c.title;
      EXPECT_GE(ink.last - line.last, kMarkInk) << c.title;
    }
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
      {"Line one\u0085Line two", "Line one…", 1, 200},
      {"Line one\u0085Line two", "Line one…", 1, std::nullopt},
      {"Line one\vLine two", "Line one…", 1, 200},  // vertical tab
      {"Line one\vLine two", "Line one…", 1, std::nullopt},
      {"Line one\fLine two", "Line one…", 1, 200},  // form feed
      {"Line one\fLine two", "Line one…", 1, std::nullopt},
      {"VT\vFF\fend", "VT\nFF…", 2, 200},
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
  EXPECT_TRUE(picture("Line one\u0085Line two") == picture("Line one…"));
  EXPECT_TRUE(picture("Line one\vLine two") == picture("Line one…"));
  EXPECT_TRUE(picture("Line one\fLine two") == picture("Line one…"));
}

TEST_F(TextDrawing, LeadingLineBreaksCarryNothingToShow) {
  // A title that starts with line breaks, or with lines of white space
  // alone, is measured and drawn from its first line of text, cut with "…"
  // where more follows.
  struct Case {
    const char* text;
    const char* shown;
    int maxLines;
  };
  const Case cases[] = {
      {"\nLine one", "Line one", 1},
      {"\n\r\n\u2028\u0085Line one\nLine two", "Line one…", 1},
      {"\v\fLine one\vLine two", "Line one…", 1},
      {" \f \vLine one", "Line one", 1},
      {" \n\t\nLine one", "Line one", 1},
      {"\n  Line one", "  Line one", 1},
      {"\nLine one\nLine two", "Line one\nLine two", 2},
      {"\nLine one\nLine two\nLine three", "Line one\nLine two…", 2},
  };
  for (const auto& c : cases) {
    const auto cut = measurer.measure(c.text, kTwelve, 200.0, c.maxLines);
    const auto shown = measurer.measure(c.shown, kTwelve, 200.0, c.maxLines);
    EXPECT_EQ(cut.lines, shown.lines) << c.text;
    EXPECT_DOUBLE_EQ(cut.width, shown.width) << c.text;
    EXPECT_EQ(cut.truncated, std::string(c.shown).ends_with("…")) << c.text;
    const auto picture = [&](const std::string& title) {
      return ui::renderPNG(layOut(ui::Text(title)
                                      .font(kTwelve)
                                      .lineLimit(c.maxLines)
                                      .frame(ui::FixedFrame{.width = 150, .height = 40})
                                      .containerBackground(ui::Color::white()),
                                  {170, 50}));
    };
    EXPECT_TRUE(picture(c.text) == picture(c.shown)) << c.text;
  }
}

// A text laid out as the renderer lays it out: handed over as it hands it,
// in the font map it picks for it.
ui::pango_text::ShownText shownText(const std::string& text, std::optional<double> wrap,
                                    int maxLines, const ui::Font& font = kTwelve) {
  const std::string sanitized = ui::pango_text::sanitizedText(text);
  const ui::handles::Owned<PangoContext> context(
      pango_font_map_create_context(ui::pango_text::fontMapFor(sanitized)));
  ui::pango_text::configureContext(context.get());
  return ui::pango_text::ShownText(ui::handles::Owned<PangoLayout>(pango_layout_new(context.get())),
                                   sanitized, font, wrap, maxLines,
                                   ui::pango_text::ShownText::Use::drawing);
}

// A glyph Pango picked and the family of the font it is in.
struct Glyph {
  PangoGlyph glyph = 0;
  std::string family;
  int weight = 0;  // the font's (PangoWeight)
  // A box with the character's code: no font had the character.
  bool unknown() const { return glyph & PANGO_GLYPH_UNKNOWN_FLAG; }
};

// The glyphs Pango picked for a text of `maxLines` lines (0: every line).
std::vector<Glyph> glyphsIn(const std::string& text, int maxLines = 1,
                            const ui::Font& font = kTwelve) {
  const auto shown = shownText(text, std::nullopt, maxLines, font);
  std::vector<Glyph> glyphs;
  for (PangoLayoutLine* line : shown.lines()) {
    for (const GSList* run = line->runs; run; run = run->next) {
      const auto* item = static_cast<const PangoGlyphItem*>(run->data);
      std::string family;
      int weight = 0;
      if (PangoFont* used = item->item->analysis.font) {
        const ui::handles::Owned<PangoFontDescription> description(pango_font_describe(used));
        family = pango_font_description_get_family(description.get());
        weight = pango_font_description_get_weight(description.get());
      }
      for (int i = 0; i < item->glyphs->num_glyphs; ++i)
        glyphs.push_back({item->glyphs->glyphs[i].glyph, family, weight});
    }
  }
  return glyphs;
}

// The glyphs Pango picked for a text of one line.
std::vector<PangoGlyph> glyphsOf(const std::string& text) {
  std::vector<PangoGlyph> glyphs;
  for (const Glyph& glyph : glyphsIn(text)) glyphs.push_back(glyph.glyph);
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
  // A next-line character, a vertical tab and a form feed are line breaks,
  // never a box with their code.
  for (const char* text : {"Line one\u0085Line two", "VT\vFF\fend"}) {
    const auto glyphs = glyphsIn(text, 0);
    EXPECT_FALSE(glyphs.empty()) << text;
    for (const Glyph& glyph : glyphs) EXPECT_FALSE(glyph.unknown()) << text;
  }
}

TEST_F(TextDrawing, EveryInstalledScriptDrawsInItsOwnFace) {
  // Scripts that none of the listed families has (fonts-noto-core installs
  // their faces): each draws in its Noto Sans face, in its bold face where
  // it has one and the text is bolder than regular, and beside Latin,
  // Chinese and emoji that keep their own fonts.
  struct Case {
    const char* title;
    const char* face;
    bool hasBold;
  };
  const Case cases[] = {
      {"ᏣᎳᎩ", "Noto Sans Cherokee", true},
      {"ⵜⴰⵎⴰⵣⵉⵖⵜ", "Noto Sans Tifinagh", false},
      {"ᐃᓄᒃᑎᑐᑦ", "Noto Sans Canadian Aboriginal", true},
      {"ߒߞߏ", "Noto Sans NKo", false},
      {"𞤀𞤣𞤤𞤢𞤥", "Noto Sans Adlam", true},
      {"ܠܫܢܐ ܣܘܪܝܝܐ", "Noto Sans Syriac", false},
      {"ᱚᱞ ᱪᱤᱠᱤ", "Noto Sans Ol Chiki", true},
      {"ꦧꦱꦗꦮ", "Noto Sans Javanese", true},
  };
  for (const auto& c : cases) {
    const std::string title = c.title;
    for (const auto weight : {ui::FontWeight::regular, ui::FontWeight::semibold}) {
      const ui::Font font = ui::Font::system(12, weight);
      const bool bold = weight != ui::FontWeight::regular && c.hasBold;
      for (const std::string& text : {title, "Buy 买 " + title + " 🎉"}) {
        const auto glyphs = glyphsIn(text, 1, font);
        EXPECT_FALSE(glyphs.empty()) << text;
        int inFace = 0;
        for (const Glyph& glyph : glyphs) {
          EXPECT_FALSE(glyph.unknown()) << text;
          if (glyph.family != c.face) continue;
          ++inFace;
          EXPECT_EQ(glyph.weight, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL) << text;
        }
        EXPECT_GT(inFace, 0) << text << " not in " << c.face;
        // Measured as it is drawn.
        const auto shown = shownText(text, std::nullopt, 1, font);
        PangoRectangle logical;
        pango_layout_line_get_extents(shown.lines().at(0), nullptr, &logical);
        EXPECT_DOUBLE_EQ(measurer.measure(text, font, std::nullopt, 1).width,
                         static_cast<double>(logical.width) / PANGO_SCALE)
            << text;
      }
    }
    // Latin and Chinese beside the script keep the text face.
    for (const Glyph& glyph : glyphsIn("Buy 买 " + title)) {
      EXPECT_TRUE(glyph.family == c.face || glyph.family == ui::pango_text::kFontFamily)
          << title << ": " << glyph.family;
    }
  }
  // A private-use character is in no installed font: it still draws as a box
  // with its code.
  for (const char* text : {"\uE000", "Buy \uE000 ᏣᎳᎩ"}) {
    const auto glyphs = glyphsIn(text);
    EXPECT_EQ(std::count_if(glyphs.begin(), glyphs.end(),
                            [](const Glyph& glyph) { return glyph.unknown(); }),
              1)
        << text;
  }
  // A title that the listed families draw keeps their font map: it costs
  // no more than before.
  for (const char* text :
       {"Renew the passport", "🎉 妈妈生日 ✅👍🏽 สวัสดี नमस्ते",
        "❤️ ⚠️ 1️⃣ ☺︎ 葛\U000E0100", "VT\vFF\fend", "\uE000"})
    EXPECT_EQ(ui::pango_text::fontMapFor(ui::pango_text::sanitizedText(text)),
              ui::pango_text::fontMap())
        << text;
  EXPECT_NE(ui::pango_text::fontMapFor("ᏣᎳᎩ"), ui::pango_text::fontMap());
}

// The mark that ends the last line of a cut text (left to right): its glyph,
// its ink's top and bottom in points below the baseline, and the width of
// its line.
struct Mark {
  PangoGlyph glyph = 0;
  double top = 0;
  double bottom = 0;
  double lineWidth = 0;
};

Mark markOf(const std::string& text, std::optional<double> wrap, int maxLines) {
  const auto shown = shownText(text, wrap, maxLines);
  EXPECT_TRUE(shown.truncated()) << text;
  Mark mark;
  if (shown.lines().empty()) return mark;
  PangoRectangle logical;
  pango_layout_line_get_extents(shown.lines().back(), nullptr, &logical);
  mark.lineWidth = static_cast<double>(logical.width) / PANGO_SCALE;
  for (const GSList* run = shown.lines().back()->runs; run; run = run->next) {
    const auto* item = static_cast<const PangoGlyphItem*>(run->data);
    if (item->glyphs->num_glyphs == 0) continue;
    mark.glyph = item->glyphs->glyphs[item->glyphs->num_glyphs - 1].glyph;
    PangoRectangle ink;
    pango_font_get_glyph_extents(item->item->analysis.font, mark.glyph, &ink, nullptr);
    mark.top = static_cast<double>(ink.y) / PANGO_SCALE;
    mark.bottom = static_cast<double>(ink.y + ink.height) / PANGO_SCALE;
  }
  return mark;
}

TEST_F(TextDrawing, EveryCutEndsWithOneMarkSetAsTheTextBeforeIt) {
  // Cut by width or at a line break, a title ends with the same mark: on
  // the baseline after Latin text, centred after Chinese. A line cut by
  // width fills the width it was cut to whichever mark it ends with, as it
  // was measured (and so aligns as it was laid out).
  struct Case {
    const char* text;
    std::optional<double> wrap;
    int maxLines;
    bool byWidth;
  };
  const auto width = [&](const char* text) {
    return measurer.measure(text, kTwelve, std::nullopt, 1).width;
  };
  const Case latin[] = {
      {"Renew the passport before the trip", 90, 1, true},
      {"Renew the passport\nbefore the trip", 200, 1, false},
      {"Renew the passport\nbefore the trip", 60, 1, true},  // at the break, then by width
      {"A long first line that wraps\nand more", 100, 2, false},
      // Room for "Passport" and a mark, not for a Chinese character: the cut
      // starts at a wide character, where Pango takes "⋯".
      {"Passport护照护照护照", width("Passport") + 14, 1, true},
      // Room for "Renew the p" and Pango's mark (an em), not for the wider
      // baseline one: the line is cut again before the "p".
      {"Renew the passport", width("Renew the p") + 12.3, 1, true},
  };
  const Case chinese[] = {
      {"整理本周的会议记录和报告", 50, 1, true},
      {"整理本\n周的", 200, 1, false},
      {"整理本周的会议记录和报告\n周的", 50, 1, true},
  };
  const Mark baseline = markOf(latin[0].text, latin[0].wrap, latin[0].maxLines);
  const Mark centred = markOf(chinese[0].text, chinese[0].wrap, chinese[0].maxLines);
  const auto check = [](const Case& c, const Mark& mark, const Mark& expected) {
    EXPECT_EQ(mark.glyph, expected.glyph) << c.text;
    if (c.byWidth) {
      EXPECT_NEAR(mark.lineWidth, *c.wrap, 0.01) << c.text;
    }
  };
  for (const auto& c : latin) {
    const Mark mark = markOf(c.text, c.wrap, c.maxLines);
    check(c, mark, baseline);
    EXPECT_NEAR(mark.bottom, 0, 0.1 * kTwelve.size) << c.text;
  }
  for (const auto& c : chinese) {
    const Mark mark = markOf(c.text, c.wrap, c.maxLines);
    check(c, mark, centred);
    EXPECT_LT(mark.bottom, -0.2 * kTwelve.size) << c.text;
  }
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

TEST_F(TextDrawing, EmojiKeepTheirColoursInFullColourAndTheirLuminanceInTheOtherModes) {
  // "✅" is a green square with a white tick, "🎯" a target of red and white
  // rings. Where the widget is not drawn in full colour, an emoji is drawn
  // in the text's colour by its luminance, as these modes draw every colour:
  // the white parts whole, the coloured ones fainter, so that the tick and
  // the rings still show; cut out of a shape, white parts cut through and
  // the others part of the way. No pixel of the picture is coloured then.
  const auto title = [](const std::string& emoji) {
    return ui::Text(emoji + emoji).font(ui::Font::system(20)).lineLimit(1);
  };
  const auto cutOut = [](const std::string& emoji) {
    return ui::Canvas([emoji](ui::GraphicsContext& context, ui::Size) {
             context.drawLayer([&](ui::GraphicsContext& layer) {
               layer.fill(ui::Path::rectangle({0, 0, 60, 30}), ui::Color::primary());
               layer.blendMode = ui::BlendMode::destinationOut;
               layer.draw(emoji + emoji, ui::Font::system(20), ui::Color::primary(),
                          {5, 3, 50, 24});
             });
           })
        .frame(ui::FixedFrame{.width = 60, .height = 30});
  };
  ui::EnvironmentValues vibrant;
  vibrant.colorScheme = ui::ColorScheme::dark;
  vibrant.widgetRenderingMode = WidgetRenderingMode::vibrant;
  ui::EnvironmentValues accented = vibrant;
  accented.widgetRenderingMode = WidgetRenderingMode::accented;
  const auto coloured = [](const Pixel& pixel) {
    return pixel[3] > 0xc0 &&
           std::max({pixel[0], pixel[1], pixel[2]}) - std::min({pixel[0], pixel[1], pixel[2]}) > 60;
  };
  // Over the dim backdrop of the tinted modes: the text's colour (white)
  // whole, part of it, or the backdrop alone.
  const auto whole = [](const Pixel& pixel) { return pixel[0] >= 0xf0 && pixel[3] >= 0xf0; };
  const auto part = [](const Pixel& pixel) { return pixel[0] > 0x60 && pixel[0] < 0xd8; };
  const auto backdrop = [](const Pixel& pixel) { return pixel[0] < 0x50; };
  struct Case {
    const char* name;
    std::function<ui::View(const std::string&)> view;
    ui::EnvironmentValues environment;
    bool inColour;
    // Two kinds of pixel each emoji shows many of.
    std::function<bool(const Pixel&)> one;
    std::function<bool(const Pixel&)> other;
  };
  const Case cases[] = {
      {"full colour",
       [&](const std::string& emoji) {
         return title(emoji).containerBackground(ui::Color::white());
       },
       {},
       true,
       coloured,
       coloured},
      {"vibrant",
       [&](const std::string& emoji) {
         return title(emoji).containerBackground(ui::Color::clear());
       },
       vibrant, false, whole, part},
      {"accented",
       [&](const std::string& emoji) {
         return title(emoji).containerBackground(ui::Color::clear());
       },
       accented, false, whole, part},
      // Inside the cut-out rectangle (a bright tile).
      {"cut out",
       [&](const std::string& emoji) {
         return cutOut(emoji).containerBackground(ui::Color::clear());
       },
       vibrant, false, backdrop, part},
  };
  for (const auto& c : cases) {
    for (const std::string emoji : {"✅", "🎯"}) {
      const auto layout = layOut(c.view(emoji), {100, 60}, c.environment);
      const Picture picture(ui::renderPNG(layout));
      ASSERT_TRUE(picture.ok()) << c.name;
      const auto texts = plenda::testing::nodesOfKind(layout.root, ui::NodeKind::text);
      const auto canvases = plenda::testing::nodesOfKind(layout.root, ui::NodeKind::canvas);
      const ui::Rect area = texts.empty() ? ui::Rect{canvases.at(0)->frame.minX() + 5,
                                                     canvases.at(0)->frame.minY() + 3, 50, 24}
                                          : texts.front()->frame;
      int colouredPixels = 0;
      int ones = 0;
      int others = 0;
      int allOnes = 0;
      int allOthers = 0;
      plenda::testing::forEachPixel(picture, {0, 0, 100, 60}, [&](const Pixel& pixel) {
        colouredPixels += coloured(pixel) ? 1 : 0;
        allOnes += c.one(pixel) ? 1 : 0;
        allOthers += c.other(pixel) ? 1 : 0;
      });
      plenda::testing::forEachPixel(picture,
                                    {area.x - 2, area.y - 2, area.width + 4, area.height + 4},
                                    [&](const Pixel& pixel) {
                                      ones += c.one(pixel) ? 1 : 0;
                                      others += c.other(pixel) ? 1 : 0;
                                    });
      EXPECT_EQ(colouredPixels > 0, c.inColour) << c.name << " " << emoji;
      // Two emoji of about 18 points square at 2x: some 2500 pixels, a good
      // part of them of each kind, scaled to the text's size (the emoji
      // font's bitmaps are far larger).
      EXPECT_GT(ones, 250) << c.name << " " << emoji;
      EXPECT_GT(others, 250) << c.name << " " << emoji;
      if (!texts.empty()) {
        EXPECT_EQ(allOnes, ones) << c.name << " " << emoji;
        EXPECT_EQ(allOthers, others) << c.name << " " << emoji;
      }
    }
  }
}

}  // namespace
