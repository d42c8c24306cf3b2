// Pango measuring and Cairo drawing: plain text only, sizes made safe, files
// complete or absent. Assertions are on measurements, files and the tree; a
// few pixel checks make sure text stays inside its frame, redacted parts
// show only placeholders, cut-outs show the widget's background, and groups
// keep what their node draws past its frame.
#include <gtest/gtest.h>

#include <cairo.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/ui/canvas.h"
#include "platform/ui/layout_json.h"
#include "platform/ui/render/pango_text_measurer.h"
#include "platform/ui/render/widget_renderer.h"
#include "platform/ui/shape.h"
#include "platform/ui/spacer.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_layout.h"
#include "tests/support/layout_queries.h"
#include "tests/support/temporary_directory.h"
#include "tests/ui/picture.h"

namespace {

namespace ui = platform::ui;
using plenda::testing::forEachPixel;
using plenda::testing::isGrey;
using plenda::testing::Picture;
using plenda::testing::pixelAt;
using plenda::testing::readFile;
using plenda::testing::TemporaryDirectory;

const ui::Font kTen = ui::Font::system(10);

TEST(PangoMeasurer, CJKCharactersAreOneEmWideAt72Dpi) {
  const ui::PangoTextMeasurer measurer;
  const auto one = measurer.measure("内", kTen, std::nullopt, 0);
  EXPECT_NEAR(one.width, 10, 0.01);
  EXPECT_EQ(one.lines, 1);
  EXPECT_NEAR(measurer.measure("内容已锁定", ui::Font::system(13), std::nullopt, 0).width, 65,
              0.05);
  EXPECT_EQ(measurer.measure("", kTen, std::nullopt, 0), ui::TextMeasurement{});
}

TEST(PangoMeasurer, WrapsAndCutsAtTheEnd) {
  const ui::PangoTextMeasurer measurer;
  const std::string text = "日历身份已失效，请移除此小组件后重新添加";  // 20 characters
  const auto wrapped = measurer.measure(text, kTen, 55.0, 0);
  EXPECT_EQ(wrapped.lines, 4);
  EXPECT_FALSE(wrapped.truncated);
  EXPECT_LE(wrapped.width, 55);
  const auto cut = measurer.measure(text, kTen, 55.0, 2);
  EXPECT_EQ(cut.lines, 2);
  EXPECT_TRUE(cut.truncated);
  const auto single = measurer.measure(text, kTen, 40.0, 1);
  EXPECT_EQ(single.lines, 1);
  EXPECT_TRUE(single.truncated);
  EXPECT_LE(single.width, 40);
}

TEST(PangoMeasurer, TextIsPlainNeverMarkupOrAFormat) {
  const ui::PangoTextMeasurer measurer;
  const double x = measurer.measure("x", kTen, std::nullopt, 0).width;
  // Markup would shrink to the width of one bold x; plain text keeps its tags.
  EXPECT_GT(measurer.measure("<b>x</b>", kTen, std::nullopt, 0).width, 5 * x);
  EXPECT_GT(measurer.measure("&amp;", kTen, std::nullopt, 0).width,
            3 * measurer.measure("&", kTen, std::nullopt, 0).width);
  EXPECT_GT(measurer.measure("%s%n%d%%", kTen, std::nullopt, 0).width, 0);
  // Bytes that are not UTF-8, and NUL, are shown as replacement characters.
  const std::string broken("a\xff\xfe\0b", 5);
  const auto measured = measurer.measure(broken, kTen, std::nullopt, 0);
  EXPECT_EQ(measured.lines, 1);
  EXPECT_GT(measured.width, 2 * x);
}

class Rendering : public ::testing::Test {
 protected:
  ui::WidgetLayout layOut(const ui::View& view, ui::Size size,
                          ui::EnvironmentValues environment = {}) {
    return ui::layoutWidget(view, size, environment, measurer);
  }
  ui::PangoTextMeasurer measurer;
  TemporaryDirectory directory;
};

std::uint32_t bigEndian(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes.at(offset + i));
  return value;
}

TEST_F(Rendering, PicturesArePNGAtTwicePointsAndSVGInPoints) {
  const auto layout =
      layOut(ui::Text("<b>Plenda</b> %s").containerBackground(ui::Color::white()), {170, 170});
  const std::string png = ui::renderPNG(layout);
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(bigEndian(png, 16), 340u);
  EXPECT_EQ(bigEndian(png, 20), 340u);

  const std::string svg = ui::renderSVG(layout);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("width=\"170"), std::string::npos);
  EXPECT_EQ(svg.find("<b>"), std::string::npos);  // text is drawn, never copied in as markup
}

TEST_F(Rendering, HugeAndBrokenSizesAreClampedBeforeBecomingPixels) {
  const auto huge = layOut(ui::Text("x").font(ui::Font::system(1e12)), {1e300, NAN});
  EXPECT_EQ(huge.size, (ui::Size{ui::kMaxWidgetLength, 0}));
  const std::string png = ui::renderPNG(huge, NAN);
  EXPECT_EQ(bigEndian(png, 16),
            static_cast<std::uint32_t>(ui::kMaxWidgetLength * ui::kPictureScale));
  EXPECT_EQ(bigEndian(png, 20), 1u);
  EXPECT_NO_THROW(ui::renderSVG(layOut(ui::Text("x"), {-5, INFINITY})));
}

TEST_F(Rendering, TextThatDoesNotFitIsCutInsideItsFrame) {
  // A black one-line text cut at 50 points on white, in a 100 by 20 widget.
  const auto layout = layOut(ui::HStack(ui::VerticalAlignment::center, 0,
                                        {ui::Text(std::string(60, 'W'))
                                             .lineLimit(1)
                                             .foregroundStyle(ui::Color::black())
                                             .frame(ui::FixedFrame{.width = 50}),
                                         ui::Spacer(0)})
                                 .containerBackground(ui::Color::white()),
                             {100, 20});
  const ui::LayoutNode* text = plenda::testing::nodesOfKind(layout.root, ui::NodeKind::text).at(0);
  EXPECT_TRUE(text->text->truncated);
  EXPECT_LE(text->frame.maxX(), 50);

  const std::string path = (directory.path() / "cut.png").string();
  ui::writeWidgetFile(layout, path);
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  cairo_surface_flush(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int firstOutside = static_cast<int>(text->frame.maxX() * ui::kPictureScale) + 1;
  int inked = 0;
  int inkedInside = 0;
  for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
    for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
      const auto* pixel = reinterpret_cast<const std::uint32_t*>(pixels + y * stride) + x;
      // Ink on the opaque tile (its rounded corners are transparent).
      const bool dark = (*pixel >> 24) == 0xff && (*pixel & 0xff) < 0x80;
      if (dark && x >= firstOutside) ++inked;
      if (dark && x < firstOutside) ++inkedInside;
    }
  }
  cairo_surface_destroy(surface);
  EXPECT_GT(inkedInside, 0);
  EXPECT_EQ(inked, 0);
}

TEST_F(Rendering, RedactedPartsShowOnlyPlaceholdersAndTheRestIsUntouched) {
  const ui::Font twenty = ui::Font::system(20);
  const auto view =
      ui::VStack(ui::HorizontalAlignment::leading, 4,
                 {ui::VStack(ui::HorizontalAlignment::leading, 4,
                             {ui::Text("WWWW").font(twenty).foregroundStyle(ui::Color::black()),
                              ui::HStack(ui::VerticalAlignment::center, 4,
                                         {ui::Circle()
                                              .fill(ui::Color::sRGB(1, 0, 0))
                                              .frame(ui::FixedFrame{.width = 20, .height = 20}),
                                          ui::View(ui::Color::sRGB(0, 1, 0))
                                              .frame(ui::FixedFrame{.width = 20, .height = 20})})})
                      .privacySensitive(),
                  ui::Text("MMMM").font(twenty).foregroundStyle(ui::Color::black())})
          .containerBackground(ui::Color::white());
  ui::EnvironmentValues locked;
  locked.redactsPrivacySensitive = true;
  const auto layout = layOut(view, {160, 160}, locked);
  const Picture picture(ui::renderPNG(layout));
  ASSERT_TRUE(picture.ok());

  // The private text: one bar in its colour at the placeholder's strength
  // (black at 0.3 on white), and no ink of a glyph anywhere in its frame.
  const auto& secret = plenda::testing::textNode(layout.root, "WWWW");
  ASSERT_TRUE(secret.redacted);
  const auto bar = pixelAt(picture, {secret.frame.midX(), secret.frame.midY()});
  EXPECT_TRUE(isGrey(bar));
  EXPECT_NEAR(bar[0], 179, 3);
  EXPECT_EQ(bar[3], 255);
  int darker = 0;
  forEachPixel(picture, secret.frame, [&](const std::array<int, 4>& pixel) {
    if (!isGrey(pixel) || pixel[0] < 170) ++darker;
  });
  EXPECT_EQ(darker, 0);

  // The red circle keeps its outline in the grey placeholder tint; the green
  // fill is a surface and stays green.
  const auto* circle = plenda::testing::nodesOfKind(layout.root, ui::NodeKind::shape).at(0);
  const auto tint = pixelAt(picture, {circle->frame.midX(), circle->frame.midY()});
  EXPECT_TRUE(isGrey(tint));
  EXPECT_LT(tint[0], 230);
  EXPECT_EQ(pixelAt(picture, {circle->frame.minX() + 1, circle->frame.minY() + 1}),
            (std::array<int, 4>{255, 255, 255, 255}));
  // (The first colour fill is the background.)
  const auto* green = plenda::testing::nodesOfKind(layout.root, ui::NodeKind::color).at(1);
  EXPECT_EQ(pixelAt(picture, {green->frame.midX(), green->frame.midY()}),
            (std::array<int, 4>{0, 255, 0, 255}));

  // The text outside the marking is drawn as text.
  int inked = 0;
  forEachPixel(picture, plenda::testing::textNode(layout.root, "MMMM").frame,
               [&](const std::array<int, 4>& pixel) { inked += pixel[0] < 0x80 ? 1 : 0; });
  EXPECT_GT(inked, 0);
}

TEST_F(Rendering, ACutOutShowsTheWidgetsOwnBackgroundNeverAHole) {
  // A blue square with a hole cut by a part that no compositing group holds.
  const auto cutOut = ui::ZStack(
      {ui::View(ui::Color::sRGB(0, 0, 1)).frame(ui::FixedFrame{.width = 40, .height = 40}),
       ui::View(ui::Color::white())
           .frame(ui::FixedFrame{.width = 10, .height = 10})
           .blendMode(ui::BlendMode::destinationOut)});
  // The same drawn by a canvas, the hole by a command of its own.
  const auto drawnCutOut =
      ui::Canvas([](ui::GraphicsContext& context, ui::Size) {
        context.fill(ui::Path::rectangle({0, 0, 40, 40}), ui::Color::sRGB(0, 0, 1));
        context.blendMode = ui::BlendMode::destinationOut;
        context.fill(ui::Path::rectangle({15, 15, 10, 10}), ui::Color::white());
      }).frame(ui::FixedFrame{.width = 40, .height = 40});
  ui::EnvironmentValues accented;
  accented.widgetRenderingMode = platform::widgetkit::WidgetRenderingMode::accented;
  struct Case {
    const char* name;
    ui::View view;
    ui::EnvironmentValues environment;
    int alpha;
  };
  const Case cases[] = {
      {"its container background", cutOut.containerBackground(ui::Color::sRGB(1, 0, 0)), {}, 255},
      {"the default background", cutOut, {}, 255},
      {"a canvas's background", drawnCutOut.containerBackground(ui::Color::sRGB(1, 0, 0)), {}, 255},
      // The host's translucent tile is what the widget stands on there.
      {"the tile of the monochrome modes", cutOut.containerBackground(ui::Color::clear()), accented,
       235},
  };
  for (const auto& c : cases) {
    const Picture picture(ui::renderPNG(layOut(c.view, {100, 100}, c.environment)));
    ASSERT_TRUE(picture.ok()) << c.name;
    const auto hole = pixelAt(picture, {50, 50});
    EXPECT_EQ(hole, pixelAt(picture, {50, 20})) << c.name;  // the background beside the square
    EXPECT_NEAR(hole[3], c.alpha, 1) << c.name;
    EXPECT_NE(pixelAt(picture, {40, 40}), hole) << c.name;  // the square around the hole
  }
}

TEST_F(Rendering, FilesAreWrittenWholeByTheirExtension) {
  const auto layout = layOut(ui::Text("标题").widgetURL("plenda://widget"), {170, 170});
  for (const char* name : {"w.png", "w.svg", "w.json"}) {
    const auto path = directory.path() / name;
    ui::writeWidgetFile(layout, path.string());
    EXPECT_GT(std::filesystem::file_size(path), 0u) << name;
  }
  const auto json = platform::foundation::JSONValue::parse(readFile(directory.path() / "w.json"));
  ASSERT_TRUE(json);
  EXPECT_EQ(*json->find("widgetURL")->string(), "plenda://widget");

  EXPECT_THROW(ui::writeWidgetFile(layout, (directory.path() / "w.gif").string()), ui::RenderError);
  EXPECT_THROW(ui::writeWidgetFile(layout, (directory.path() / "missing" / "w.png").string()),
               ui::RenderError);
  // Only the three finished files, no leftovers.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory.path()))
    ++files;
  EXPECT_EQ(files, 3u);
}

TEST_F(Rendering, RenderWidgetLaysOutAndWritesInOneStep) {
  const auto path = directory.path() / "one.png";
  const auto layout = ui::renderWidget(ui::Text("内容"), {170, 170}, {}, path.string());
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_NEAR(plenda::testing::textNode(layout.root, "内容").frame.width, 26, 0.05);
}

}  // namespace

TEST_F(Rendering, AStrikeLineCrossesTheMiddleOfItsTextAtTwoTimes) {
  // Between two letters only the line has ink: a thin line in the colour it
  // was given, across the middle half of the letters' height (Pango's own
  // line sits near the baseline in a picture drawn at twice the size).
  const auto layout = layOut(ui::Text("l      l")
                                 .strikethrough(true, ui::Color::sRGB(1, 0, 0))
                                 .font(ui::Font::system(20))
                                 .foregroundStyle(ui::Color::black())
                                 .containerBackground(ui::Color::white()),
                             {200, 100});
  const auto& text = plenda::testing::textNode(layout.root, "l      l");
  const Picture picture(ui::renderPNG(layout));
  ASSERT_TRUE(picture.ok());
  const auto inkRows = [&](double minX, double maxX) {
    std::pair<double, double> rows{-1, -1};
    for (double y = text.frame.minY(); y < text.frame.maxY(); y += 0.5) {
      for (double x = minX; x < maxX; x += 0.5) {
        if (pixelAt(picture, {x, y})[1] > 0x80) continue;  // no ink
        if (rows.first < 0) rows.first = y;
        rows.second = y;
      }
    }
    return rows;
  };
  const auto [top, bottom] = inkRows(text.frame.minX(), text.frame.minX() + 5);  // the first l
  const auto [first, last] = inkRows(text.frame.midX() - 1, text.frame.midX() + 1);
  ASSERT_GE(top, 0);
  ASSERT_GE(first, 0);
  EXPECT_GT(pixelAt(picture, {text.frame.midX(), first})[0], 0x80);  // red, not the text's black
  EXPECT_LT(last - first, 2.5);                                      // a line, not a block
  const double middle = (first + last) / 2;
  const double quarter = (bottom - top) / 4;
  EXPECT_GT(middle, top + quarter);
  EXPECT_LT(middle, bottom - quarter);
}

TEST_F(Rendering, TheSameTextDrawnAgainIsStruckThroughOnlyWhereAsked) {
  // One picture shapes a text once, whatever each place asks of it.
  const auto line = [](bool struck) {
    return ui::Text("l      l")
        .strikethrough(struck, ui::Color::sRGB(1, 0, 0))
        .font(ui::Font::system(20))
        .foregroundStyle(ui::Color::black());
  };
  const auto layout = layOut(
      ui::VStack(ui::HorizontalAlignment::leading, 10, {line(false), line(true), line(false)})
          .containerBackground(ui::Color::white()),
      {200, 120});
  const auto texts = plenda::testing::findAll(
      layout.root, [](const ui::LayoutNode& node) { return node.text.has_value(); });
  ASSERT_EQ(texts.size(), 3u);
  const Picture picture(ui::renderPNG(layout));
  ASSERT_TRUE(picture.ok());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto& frame = texts[i]->frame;
    bool inked = false;
    forEachPixel(picture, {frame.midX() - 1, frame.minY(), 2, frame.height},
                 [&](const std::array<int, 4>& pixel) { inked = inked || pixel[1] < 0x80; });
    EXPECT_EQ(inked, i == 1) << i;
  }
}

TEST_F(Rendering, GroupsKeepWhatReachesPastTheirFrameAndCanvasesStillCutAtTheirs) {
  // A 20-point part in the middle of a white widget. Each case looks at a
  // point beside the part's frame (left edge at 40, right at 60): drawn
  // there when the part's shadow or stroke reaches it, white when the
  // canvas's frame cuts what its command drew past it.
  const auto part = [](ui::View view) {
    return ui::ZStack({view.frame(ui::FixedFrame{.width = 20, .height = 20})})
        .frame(ui::FixedFrame{.width = 100, .height = 100})
        .containerBackground(ui::Color::white());
  };
  const auto square = ui::View(ui::Color::sRGB(1, 0, 0));
  const auto canvas = [](ui::Rect filled) {
    return ui::Canvas([filled](ui::GraphicsContext& context, ui::Size) {
      context.fill(ui::Path::rectangle(filled), ui::Color::sRGB(1, 0, 0));
    });
  };
  const std::array<int, 4> white{255, 255, 255, 255};
  const std::array<int, 4> red{255, 0, 0, 255};
  const std::array<int, 4> black{0, 0, 0, 255};
  struct Case {
    const char* name;
    ui::View view;
    ui::Point point;
    std::array<int, 4> expected;
  };
  const Case cases[] = {
      {"a shadow moved past the frame",
       part(square.shadow(ui::Color::black(), 0, 15)),
       {72, 50},
       black},
      {"a wide stroke in a compositing group",
       part(ui::Circle().stroke(ui::Color::sRGB(1, 0, 0), 12).compositingGroup()),
       {35, 50},
       red},
      {"a canvas fill past the frame", part(canvas({-10, -10, 40, 40})), {37, 50}, white},
      {"the same fill inside the frame", part(canvas({-10, -10, 40, 40})), {42, 50}, red},
      {"a canvas fill on whole pixels", part(canvas({2, 2, 16, 16})), {43, 50}, red},
  };
  for (const auto& c : cases) {
    const Picture picture(ui::renderPNG(layOut(c.view, {100, 100})));
    ASSERT_TRUE(picture.ok()) << c.name;
    EXPECT_EQ(pixelAt(picture, c.point), c.expected) << c.name;
  }
}
