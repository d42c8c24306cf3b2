/*
 * Lays out the view that stands in for a widget's content and checks the resulting tree: wording,
 * symbols, fonts, colours and positions. A test builds an entry and a view, show() lays the view
 * out for a size and an environment, and read() picks the label, large symbol, title and message
 * out of the tree. The view takes its state from the entry unless one is passed to it. Since
 * read() hands back pointers into the layout, each test keeps that layout in a local variable for
 * as long as it checks the parts.
 */
#include "widgets/core/privacy_view.h"

#include <gtest/gtest.h>

#include "tests/support/layout_queries.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/snapshot_fixture.h"
#include "widgets/core/snapshot_decoder.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetRenderingMode;
using plenda::ContentState;
using plenda::PlendaEntry;
using plenda::PrivacyView;
using plenda::testing::layOut;
using plenda::testing::nodesOfKind;
using plenda::testing::textNode;
using ui::Color;

// Turns channels of 0 to 255 into fractions, so 0x11, which is 17, becomes about 0.067. Dividing
// by 255.0 matters: integer division would give 0 for every channel below 255.
Color rgb(int r, int g, int b) {
  return Color::sRGB(r / 255.0, g / 255.0, b / 255.0);
}

// Has no snapshot, so its own state is unavailable until a test adds a snapshot or hands the view
// a state directly.
PlendaEntry dayListEntry() {
  PlendaEntry entry;
  entry.date = plenda::testing::kNow;
  entry.selectedListId = "day-plenda";
  return entry;
}

ui::EnvironmentValues environment(ui::ColorScheme scheme = ui::ColorScheme::light,
                                  WidgetRenderingMode mode = WidgetRenderingMode::fullColor) {
  ui::EnvironmentValues values;
  values.colorScheme = scheme;
  values.widgetRenderingMode = mode;
  return values;
}

// What the state view shows, read off its laid-out tree (pointers into it:
// keep the layout alive).
struct Shown {
  const ui::LayoutNode* label = nullptr;
  std::string labelText;
  std::string labelSymbol;
  const ui::LayoutNode* symbol = nullptr;  // the large symbol
  const ui::LayoutNode* title = nullptr;
  const ui::LayoutNode* message = nullptr;
};

// Relies on the order of the nodes in the tree: the label's own symbol and text come first, so the
// parts below it start at index 1. The checks here are EXPECT because ASSERT cannot be used in a
// function that returns a value. When the counts are wrong the pointers stay null, which is why
// callers assert on title or message before following any of them.
Shown read(const ui::WidgetLayout& layout) {
  Shown shown;
  const auto labels = nodesOfKind(layout.root, ui::NodeKind::label);
  EXPECT_EQ(labels.size(), 1u);
  if (labels.empty()) return shown;
  shown.label = labels[0];
  shown.labelSymbol = nodesOfKind(*labels[0], ui::NodeKind::image).at(0)->symbol->name;
  shown.labelText = nodesOfKind(*labels[0], ui::NodeKind::text).at(0)->text->text;
  const auto images = nodesOfKind(layout.root, ui::NodeKind::image);
  const auto texts = nodesOfKind(layout.root, ui::NodeKind::text);
  EXPECT_EQ(images.size(), 2u);
  EXPECT_EQ(texts.size(), 3u);
  if (images.size() == 2 && texts.size() == 3) {
    shown.symbol = images[1];
    shown.title = texts[1];
    shown.message = texts[2];
  }
  return shown;
}

// The default size of 154 by 158 is the one that the position and wrapping checks count with, so
// changing it changes their numbers.
ui::WidgetLayout show(const PrivacyView& view, ui::Size size = {154, 158},
                      const ui::EnvironmentValues& values = environment()) {
  return layOut(view.body(), size, values);
}

// The entry alone would give unavailable in every row, so each different text proves that the
// state passed in wins. Only the locked state has a symbol of its own.
TEST(PrivacyView, EachStateHasItsTitleMessageAndSymbol) {
  struct Case {
    ContentState state;
    const char* title;
    const char* message;
    const char* symbol;
  };
  const Case cases[] = {
      {ContentState::ready, "Plenda清单", "打开应用并完成同步后即可查看", "checklist"},
      {ContentState::locked, "内容已锁定", "解锁应用后查看待办与日程", "lock.fill"},
      {ContentState::signedOut, "请先登录 Plenda清单", "登录后，这里会显示你的待办与日程",
       "checklist"},
      {ContentState::unavailable, "打开 Plenda清单以更新", "打开应用并完成同步后即可查看",
       "checklist"},
      {ContentState::expired, "打开 Plenda清单以刷新", "当前内容已过期", "checklist"},
      {ContentState::needsSelection, "请重新选择分类", "分类已更改，请在编辑小组件中重新选择",
       "checklist"},
      {ContentState::loadingList, "正在更新列表", "请打开 Plenda清单以更新列表", "checklist"},
      {ContentState::needsCalendarView, "请重新添加小组件",
       "日历身份已失效，请移除此小组件后重新添加", "checklist"},
  };
  for (const auto& c : cases) {
    const auto layout = show(PrivacyView{dayListEntry(), false, c.state, ""});
    const auto shown = read(layout);
    ASSERT_TRUE(shown.title) << c.title;
    EXPECT_EQ(shown.title->text->text, c.title);
    EXPECT_EQ(shown.message->text->text, c.message) << c.title;
    EXPECT_EQ(shown.symbol->symbol->name, c.symbol) << c.title;
  }
}

TEST(PrivacyView, EntryWithoutSnapshotInADayListWidget) {
  // With no state passed, the entry's missing snapshot decides, giving the texts of unavailable.
  // The second argument is false, so the title in the last one is not used and the label names the
  // day list.
  const auto layout = show(PrivacyView{dayListEntry(), false, std::nullopt, "ignored"});
  const auto shown = read(layout);
  ASSERT_TRUE(shown.title);
  EXPECT_EQ(shown.labelText, "Day Plenda");
  EXPECT_EQ(shown.labelSymbol, "checklist");
  EXPECT_EQ(shown.title->text->text, "打开 Plenda清单以更新");
  EXPECT_EQ(shown.message->text->text, "打开应用并完成同步后即可查看");
  EXPECT_EQ(shown.symbol->symbol->name, "checklist");
  // Without a snapshot there is no palette, so the label takes the built-in accent colour.
  for (const auto* node : nodesOfKind(*shown.label, ui::NodeKind::text))
    EXPECT_EQ(node->color, rgb(0x11, 0xab, 0xac));
}

TEST(PrivacyView, CalendarWidgetsShowTheirTitleAndTheStateTheyPass) {
  plenda::testing::ScopedEnvironment env;
  // Has to match the sample snapshot's zone; otherwise the entry would be expired and the
  // assertion on its state would stop the test.
  env.set("TZ", "Asia/Shanghai");
  PlendaEntry entry = dayListEntry();
  entry.snapshot = plenda::shareSnapshot(
      plenda::decodeWidgetSnapshot(plenda::testing::dumpJSON(plenda::testing::sampleSnapshot())));
  // Makes sure the entry itself has nothing to report, so that the text checked below can only
  // come from the state passed to the view.
  ASSERT_EQ(entry.state(), ContentState::ready);
  const auto layout =
      show(PrivacyView{entry, true, ContentState::needsCalendarView, "事件 + 日历"});
  const auto shown = read(layout);
  ASSERT_TRUE(shown.title);
  EXPECT_EQ(shown.labelText, "事件 + 日历");
  EXPECT_EQ(shown.labelSymbol, "calendar");
  EXPECT_EQ(shown.title->text->text, "请重新添加小组件");
}

TEST(PrivacyView, FontsOfEachPart) {
  const auto layout = show(PrivacyView{dayListEntry(), false, ContentState::locked, ""});
  const auto shown = read(layout);
  ASSERT_TRUE(shown.title);
  // One font serves three parts: the label's text, the label's symbol and the title.
  const auto title = ui::Font::system(13, ui::FontWeight::semibold);
  for (const auto* node : nodesOfKind(*shown.label, ui::NodeKind::text))
    EXPECT_EQ(node->text->font, title);
  EXPECT_EQ(nodesOfKind(*shown.label, ui::NodeKind::image).at(0)->symbol->font, title);
  EXPECT_EQ(shown.symbol->symbol->font, ui::Font::system(ui::TextStyle::title2));
  EXPECT_EQ(shown.title->text->font, title);
  EXPECT_EQ(shown.message->text->font, ui::Font::system(11));
}

TEST(PrivacyView, ColoursBySchemeAndRenderingMode) {
  struct Case {
    const char* name;
    ui::EnvironmentValues environment;
    // label covers both the text and the small symbol of the label, which must share a colour.
    Color label, symbol, title, message;
  };
  const Color accent = rgb(0x11, 0xab, 0xac);
  // The scheme counts only in full colour, where the accent stays the same and the greys change.
  // In the accented and vibrant modes the system tints the widget, so primary and secondary are
  // expected whichever scheme is set.
  const Case cases[] = {
      {"light", environment(), accent, rgb(0x61, 0x61, 0x61), rgb(0x24, 0x24, 0x24),
       rgb(0x61, 0x61, 0x61)},
      {"dark", environment(ui::ColorScheme::dark), accent, rgb(0xad, 0xad, 0xad),
       rgb(0xff, 0xff, 0xff), rgb(0xad, 0xad, 0xad)},
      {"accented", environment(ui::ColorScheme::light, WidgetRenderingMode::accented),
       Color::primary(), Color::secondary(), Color::primary(), Color::secondary()},
      {"vibrant", environment(ui::ColorScheme::dark, WidgetRenderingMode::vibrant),
       Color::primary(), Color::secondary(), Color::primary(), Color::secondary()},
  };
  for (const auto& c : cases) {
    const auto layout = show(PrivacyView{dayListEntry(), false, ContentState::expired, ""},
                             {154, 158}, c.environment);
    const auto shown = read(layout);
    ASSERT_TRUE(shown.title) << c.name;
    for (const auto* node : nodesOfKind(*shown.label, ui::NodeKind::text))
      EXPECT_EQ(node->color, c.label) << c.name;
    EXPECT_EQ(nodesOfKind(*shown.label, ui::NodeKind::image).at(0)->color, c.label) << c.name;
    EXPECT_EQ(shown.symbol->color, c.symbol) << c.name;
    EXPECT_EQ(shown.title->color, c.title) << c.name;
    EXPECT_EQ(shown.message->color, c.message) << c.name;
  }
}

TEST(PrivacyView, PaletteColoursInFullColourOnlyAndTheViewsColorsGetterAgrees) {
  plenda::testing::ScopedEnvironment env;
  env.set("TZ", "Asia/Shanghai");
  auto json = plenda::testing::sampleSnapshot();
  // Puts the lock into the snapshot, so that the entry supplies the state and the view gets none.
  plenda::testing::member(json, "privacyState") = "locked";
  // Every entry has a colour of its own, so mixing up two of them would show. For example,
  // foreground #030303 must turn up in the title as rgb(3, 3, 3), and accent #060606 in the
  // label's symbol. All ten keys are given because the decoder rejects a calendar palette with a
  // key missing.
  plenda::testing::member(json, "calendarPalette") =
      plenda::testing::JSONValue::Object{{"surface", "#010101"},
                                         {"todaySurface", "#020202"},
                                         {"foreground", "#030303"},
                                         {"secondaryForeground", "#040404"},
                                         {"grid", "#050505"},
                                         {"accent", "#060606"},
                                         {"holidayForeground", "#070707"},
                                         {"holidayBackground", "#080808"},
                                         {"workForeground", "#090909"},
                                         {"workBackground", "#0a0a0a"}};
  PlendaEntry entry = dayListEntry();
  entry.snapshot =
      plenda::shareSnapshot(plenda::decodeWidgetSnapshot(plenda::testing::dumpJSON(json)));
  const PrivacyView view{entry, false, std::nullopt, ""};

  const auto fullLayout = show(view);
  const auto full = read(fullLayout);
  ASSERT_TRUE(full.title);
  EXPECT_EQ(full.title->text->text, "内容已锁定");
  EXPECT_EQ(full.symbol->symbol->name, "lock.fill");
  EXPECT_EQ(full.title->color, rgb(3, 3, 3));
  EXPECT_EQ(full.message->color, rgb(4, 4, 4));
  EXPECT_EQ(nodesOfKind(*full.label, ui::NodeKind::image).at(0)->color, rgb(6, 6, 6));

  // Same view and same palette, but now the palette must give way to primary and secondary.
  const auto values = environment(ui::ColorScheme::light, WidgetRenderingMode::vibrant);
  const auto monoLayout = show(view, {154, 158}, values);
  const auto mono = read(monoLayout);
  ASSERT_TRUE(mono.title);
  EXPECT_EQ(mono.title->color, Color::primary());
  EXPECT_EQ(mono.message->color, Color::secondary());
  // Asks the getter with the very environment used for the layout above, so both have to agree on
  // dropping the palette.
  EXPECT_TRUE(view.colors(values).monochrome);
  EXPECT_TRUE(view.colors(environment(ui::ColorScheme::dark)).dark);
}

TEST(PrivacyView, TheTwoSpacesShareTheHeightAndTheBlockSitsInTheMiddle) {
  const auto layout =
      show(PrivacyView{dayListEntry(), false, ContentState::locked, ""}, {154, 158});
  // From top to bottom the stack holds label, space, symbol, title, message, space. That makes six
  // elements with five gaps of 6 points, 30 in all, and the two spaces divide what the texts and
  // symbols leave over.
  const auto spacers = nodesOfKind(layout.root, ui::NodeKind::spacer);
  ASSERT_EQ(spacers.size(), 2u);
  EXPECT_EQ(spacers[0]->frame.height, spacers[1]->frame.height);
  EXPECT_GT(spacers[0]->frame.height, 0);
  const auto shown = read(layout);
  ASSERT_TRUE(shown.title);
  // Label at the top, the stack filling the whole space from the leading edge.
  EXPECT_EQ(shown.label->frame.y, 0);
  EXPECT_EQ(shown.label->frame.x, 0);
  EXPECT_EQ(shown.symbol->frame.x, 0);
  EXPECT_EQ(shown.message->frame.x, 0);
  // The last space ends exactly at the widget's height, so nothing is left unused below it.
  EXPECT_EQ(spacers[1]->frame.maxY(), 158);
  // 6 points between every two elements.
  EXPECT_EQ(spacers[0]->frame.y, shown.label->frame.maxY() + 6);
  EXPECT_EQ(shown.symbol->frame.y, spacers[0]->frame.maxY() + 6);
  EXPECT_EQ(shown.title->frame.y, shown.symbol->frame.maxY() + 6);
  EXPECT_EQ(shown.message->frame.y, shown.title->frame.maxY() + 6);
  EXPECT_EQ(spacers[1]->frame.y, shown.message->frame.maxY() + 6);
}

TEST(PrivacyView, TheMessageWrapsAndKeepsItsHeight) {
  // 20 characters of 11 points: 14 fit in 154 points, so two lines of 13.
  const PrivacyView view{dayListEntry(), false, ContentState::needsCalendarView, ""};
  const auto roomyLayout = show(view, {154, 158});
  const auto roomy = read(roomyLayout);
  ASSERT_TRUE(roomy.message);
  EXPECT_EQ(roomy.message->text->lines, 2);
  EXPECT_EQ(roomy.message->frame.height, 26);
  EXPECT_FALSE(roomy.message->text->truncated);

  // Too short a widget squeezes the spaces to nothing, never the message.
  const auto squeezed = layOut(view.body(), {100, 60}, environment());
  const auto shown = read(squeezed);
  ASSERT_TRUE(shown.message);
  // At a width of 100 only 9 characters of 11 points fit, since 9 * 11 = 99. The 20 characters
  // therefore need 3 lines, and 3 * 13 gives the height of 39.
  EXPECT_EQ(shown.message->text->lines, 3);
  EXPECT_EQ(shown.message->frame.height, 39);
  EXPECT_FALSE(shown.message->text->truncated);
  // The five gaps take 30 points and the message 39, together 69. That is already more than the 60
  // available, before label, symbol and title are counted, so nothing remains for the spaces.
  for (const auto* spacer : nodesOfKind(squeezed.root, ui::NodeKind::spacer))
    EXPECT_EQ(spacer->frame.height, 0);
}

}  // namespace
