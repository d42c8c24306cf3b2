/*
 * Checks one task row in two ways: by asking it directly for colours and labels, and by laying out
 * its body and searching the resulting node tree for toggles, buttons, links, shapes and texts.
 * Each row is built from JSON that goes through the snapshot decoder, together with an entry that
 * may have no snapshot, a snapshot with an accent colour, or one with a list palette too. The
 * colour tests walk through these sources and the light, dark and accented looks. The layout tests
 * show when the checkbox acts, what the links cover and how the row shares out its width.
 */
#include "widgets/lists/task_line.h"

#include <gtest/gtest.h>

#include "platform/ui/hit_testing.h"
#include "tests/lists/list_views_fixture.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetRenderingMode;
using plenda::PlendaEntry;
using plenda::TaskLine;
using plenda::WidgetTask;
using namespace plenda::testing;
using ui::Color;
using ui::ColorScheme;

// How much the entry offers for colouring: no snapshot at all, a snapshot with just an accent, or
// accent and palette. Rows fall back from the palette to the accent or to built-in colours.
enum class Source { none, snapshot, palette };

// The sample snapshot with a red accent and, for `palette`, a list palette
// of distinct greys (foreground 01, completed 02, secondary 03, stroke 04,
// fill 05, check mark 06, undated 07, overdue 08).
JSONValue snapshotOf(Source source, bool withRoleColors = true) {
  JSONValue snapshot = sampleSnapshot();
  member(snapshot, "accentColor") = "#ff0000";
  if (source == Source::palette) {
    JSONValue palette = JSONValue::Object{
        {"foreground", "#010101"},          {"completedForeground", "#020202"},
        {"secondaryForeground", "#030303"}, {"checkboxStroke", "#040404"},
        {"checkboxFill", "#050505"},        {"checkboxForeground", "#060606"},
    };
    // These two palette entries can be absent. Leaving them out shows that overdue and undated
    // dates then take the built-in colours, not the palette's secondary one.
    if (withRoleColors) {
      member(palette, "undatedForeground") = "#070707";
      member(palette, "overdueForeground") = "#080808";
    }
    member(snapshot, "listPalette") = palette;
  }
  return snapshot;
}

class TaskLineTest : public ListViewsTest {
 protected:
  static TaskLine line(const JSONValue& task, Source source = Source::snapshot,
                       bool withRoleColors = true) {
    // The snapshot is removed after the entry is built, so a row without one still has the same
    // list id and date as the others.
    PlendaEntry entry = listEntry(snapshotOf(source, withRoleColors), "recent");
    if (source == Source::none) entry.snapshot.reset();
    // Rows start with the date shown and with interaction and links on; a test switches off the
    // one it is about.
    return TaskLine{decodeTask(task), entry, false, "2026-01-15", true, true, true};
  }
  // Puts the task into the first day of a sample snapshot and decodes the whole, so a row gets its
  // task with the decoder's own handling of absent fields. The task is returned by value, since
  // the decoded snapshot ends with the statement.
  static WidgetTask decodeTask(const JSONValue& task) {
    JSONValue snapshot = sampleSnapshot();
    member(element(member(snapshot, "days"), 0), "dayPlendaTasks") = JSONValue::Array{task};
    return decodeSnapshot(snapshot).days[0].dayPlendaTasks[0];
  }
  static JSONValue dated(const std::optional<std::string>& date, bool complete = false) {
    JSONValue value = task("t1", "Buy milk", complete, "tok-1");
    if (date) {
      member(value, "date") = *date;
    } else {
      // Removes the key entirely, because an undated task is one without a date, not one with an
      // empty string.
      value.object()->erase("date");
    }
    return value;
  }
  // The default height of 18 is exactly that of a row. Tests that pass 40 leave spare room to show
  // that the row does not stretch.
  static ui::WidgetLayout show(const TaskLine& line, ui::Size size = {200, 18},
                               const ui::EnvironmentValues& values = environment()) {
    return layOut(line.body(), size, values);
  }
};

const ui::EnvironmentValues kLight = environment(ColorScheme::light);
const ui::EnvironmentValues kDark = environment(ColorScheme::dark);
// In accented rendering the system tints the widget, so the row gives up its own colours for
// primary and secondary, even where a palette is present.
const ui::EnvironmentValues kMono = environment(ColorScheme::light, WidgetRenderingMode::accented);

TEST_F(TaskLineTest, TitleColours) {
  struct Case {
    Source source;
    bool complete;
    const ui::EnvironmentValues& look;
    Color expected;
  };
  // Without a palette an open title follows the colour scheme, while a completed one is 9b9b9b in
  // light and dark alike. A palette colour holds in both schemes. The snapshot's red accent does
  // not reach the title.
  const Case cases[] = {
      {Source::none, false, kLight, hex(0x424242)},
      {Source::none, false, kDark, hex(0xd6d6d6)},
      {Source::snapshot, false, kDark, hex(0xd6d6d6)},
      {Source::palette, false, kLight, hex(0x010101)},
      {Source::none, true, kLight, hex(0x9b9b9b)},
      {Source::snapshot, true, kDark, hex(0x9b9b9b)},
      {Source::palette, true, kDark, hex(0x020202)},
      {Source::palette, false, kMono, Color::primary()},
      {Source::palette, true, kMono, Color::secondary()},
  };
  for (const auto& c : cases) {
    const auto row = line(dated("2026-01-15", c.complete), c.source);
    EXPECT_EQ(row.textForeground(c.look), c.expected)
        << static_cast<int>(c.source) << " complete " << c.complete;
  }
}

TEST_F(TaskLineTest, DateColoursByRole) {
  // Relative to 2026-01-15: due today, overdue, undated, another day.
  struct Case {
    std::optional<std::string> date;
    bool complete;  // the look asked for
    Source source;
    bool withRoleColors;
    const ui::EnvironmentValues& look;
    Color expected;
  };
  // The role is settled first, then its colour. Today takes the accent, which is 11abac without a
  // snapshot, whatever the palette or completion says. An open task from 14 January is overdue;
  // undated tasks have their own grey; the remaining dates are secondary. 2025-02-30 would sort
  // before today as text, but it is no real day and so does not count as overdue. Accented
  // rendering makes all roles secondary.
  const Case cases[] = {
      {"2026-01-15", false, Source::none, true, kLight, hex(0x11abac)},
      {"2026-01-15", true, Source::snapshot, true, kDark, hex(0xff0000)},
      {"2026-01-15", false, Source::palette, true, kLight,
       hex(0xff0000)},  // palettes not consulted
      {"2026-01-14", false, Source::none, true, kLight, hex(0xbc2f32)},
      {"2026-01-14", false, Source::snapshot, true, kDark, hex(0xe37d80)},
      {"2026-01-14", false, Source::palette, true, kLight, hex(0x080808)},
      {"2026-01-14", false, Source::palette, false, kDark, hex(0xe37d80)},
      {"2026-01-14", true, Source::palette, true, kLight,
       hex(0x030303)},  // completed: never overdue
      {std::nullopt, false, Source::none, true, kLight, hex(0x707070)},
      {std::nullopt, false, Source::snapshot, true, kDark, hex(0x999999)},
      {std::nullopt, false, Source::palette, true, kDark, hex(0x070707)},
      {std::nullopt, false, Source::palette, false, kLight, hex(0x707070)},
      {"2026-01-20", false, Source::none, true, kLight, hex(0x616161)},
      {"2026-01-20", false, Source::snapshot, true, kDark, hex(0xadadad)},
      {"2026-01-20", false, Source::palette, true, kLight, hex(0x030303)},
      {"2025-02-30", false, Source::palette, true, kLight, hex(0x030303)},  // no valid date
      {"2026-01-15", false, Source::palette, true, kMono, Color::secondary()},
      {"2026-01-14", false, Source::palette, true, kMono, Color::secondary()},
      {std::nullopt, false, Source::palette, true, kMono, Color::secondary()},
  };
  for (const auto& c : cases) {
    // The task itself stays open here. Completion is passed to dateForeground as an argument, so
    // the colour can be asked for a state that the task does not have.
    const auto row = line(dated(c.date), c.source, c.withRoleColors);
    EXPECT_EQ(row.dateForeground(c.complete, c.look), c.expected)
        << c.date.value_or("no date") << " complete " << c.complete << " source "
        << static_cast<int>(c.source);
  }
}

TEST_F(TaskLineTest, CheckboxColours) {
  struct Case {
    Source source;
    std::optional<std::string> taskColor;
    const ui::EnvironmentValues& look;
    Color stroke;
    Color fill;
  };
  // A task's own colour comes first and sets both stroke and fill, then the palette. Without
  // either, the stroke is a grey of the colour scheme and the fill is the accent: 616161 with
  // ff0000 for the light snapshot case. Accented rendering overrides even the task's colour.
  const Case cases[] = {
      {Source::none, std::nullopt, kLight, hex(0x616161), hex(0x11abac)},
      {Source::none, std::nullopt, kDark, hex(0xadadad), hex(0x11abac)},
      {Source::snapshot, std::nullopt, kLight, hex(0x616161), hex(0xff0000)},
      {Source::palette, std::nullopt, kDark, hex(0x040404), hex(0x050505)},
      {Source::palette, "#123456", kLight, hex(0x123456), hex(0x123456)},
      {Source::none, "#123456", kDark, hex(0x123456), hex(0x123456)},
      {Source::palette, "#123456", kMono, Color::primary(), Color::primary()},
  };
  for (const auto& c : cases) {
    JSONValue value = dated("2026-01-15");
    // The key is added only when a case has a colour, so the other rows test a task without the
    // field.
    if (c.taskColor) member(value, "listCheckboxColor") = *c.taskColor;
    const auto row = line(value, c.source);
    EXPECT_EQ(row.checkboxStroke(c.look), c.stroke) << static_cast<int>(c.source);
    EXPECT_EQ(row.checkboxFill(c.look), c.fill) << static_cast<int>(c.source);
  }
  // The check mark is taken from the palette if there is one. Otherwise it is white, in dark mode
  // too, as it lies on the coloured fill.
  EXPECT_EQ(line(dated("2026-01-15"), Source::palette).listColors(kLight).checkboxForeground(),
            hex(0x060606));
  EXPECT_EQ(line(dated("2026-01-15"), Source::snapshot).listColors(kDark).checkboxForeground(),
            hex(0xffffff));
}

TEST_F(TaskLineTest, DateLabel) {
  // 15 January 2026 is a Thursday; on the current day the word for today replaces month and day.
  EXPECT_EQ(line(dated("2026-01-15")).dateLabel(), "今天 周四");
  EXPECT_EQ(line(dated(std::nullopt)).dateLabel(), "没有日期");
  auto hidden = line(dated("2026-01-15"));
  hidden.showDate = false;
  // Switching the date off gives no label at all instead of an empty one, so the layout holds no
  // second text.
  EXPECT_EQ(hidden.dateLabel(), std::nullopt);
  const auto layout = show(hidden);
  EXPECT_EQ(texts(layout.root), std::vector<std::string>{"Buy milk"});
}

TEST_F(TaskLineTest, AReadyRowWithATokenIsAToggleThatAsksForTheFlippedState) {
  for (const bool complete : {false, true}) {
    const auto layout = show(line(dated("2026-01-15", complete)));
    const auto toggles = nodesOfKind(layout.root, ui::NodeKind::toggle);
    ASSERT_EQ(toggles.size(), 1u);
    const auto& toggle = *toggles[0];
    // The toggle shows the present state, but its intent carries the wanted one. An open task is
    // drawn off and sends complete = true; a completed one is drawn on and sends false.
    const JSONValue parameters = JSONValue::Object{
        {"accountKey", kAccountKey}, {"actionToken", "tok-1"}, {"complete", !complete}};
    EXPECT_EQ(toggle.toggle->isOn, complete);
    EXPECT_EQ(toggle.toggle->intent.type, "SetPlendaCompleteIntent");
    EXPECT_EQ(toggle.toggle->intent.parameters, parameters);
    EXPECT_EQ(toggle.accessibility.label, "完成状态：Buy milk");

    // The checkbox is the toggle's button; the title its link.
    const auto buttons = nodesOfKind(toggle, ui::NodeKind::button);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->intent, toggle.toggle->intent);
    EXPECT_EQ(buttons[0]->accessibility.label,
              complete ? "标记为未完成：Buy milk" : "标记为完成：Buy milk");
    EXPECT_EQ(buttons[0]->frame.width, 18);
    // The checkbox area is 18 wide, so 9 in each direction is its centre. The tap must reach the
    // same intent that the toggle holds, not the link of the row.
    const auto hit = ui::hitTest(layout, {buttons[0]->frame.x + 9, buttons[0]->frame.y + 9});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->intent, toggle.toggle->intent);
    const auto links = nodesOfKind(toggle, ui::NodeKind::link);
    ASSERT_EQ(links.size(), 1u);
    // The link names the day, account, list and task, so opening it can lead to this very task in
    // the list the row was shown in.
    EXPECT_EQ(*links[0]->link, "plenda://widget/day-plenda?date=2026-01-15&account=" + kAccountKey +
                                   "&list=recent&task=t1");
  }
}

TEST_F(TaskLineTest, WithoutAUsableTokenTheCheckboxOnlyShowsTheState) {
  // Four separate reasons rule out the toggle: an empty token, a missing token, an entry later
  // than the snapshot's validity, and no snapshot.
  JSONValue empty = dated("2026-01-15");
  member(empty, "actionToken") = "";
  JSONValue none = dated("2026-01-15");
  none.object()->erase("actionToken");
  auto expired = line(dated("2026-01-15"));
  // Only the entry's date moves; the snapshot stays the same. Validity is thus judged at the time
  // the entry is shown, which matters because a timeline holds entries for later times.
  expired.entry.date = kNow + 2 * 86400;  // past validUntil
  auto noSnapshot = line(dated("2026-01-15"), Source::none);
  for (const auto& row : {line(empty), line(none), expired, noSnapshot}) {
    const auto layout = show(row);
    EXPECT_TRUE(nodesOfKind(layout.root, ui::NodeKind::toggle).empty());
    EXPECT_TRUE(nodesOfKind(layout.root, ui::NodeKind::button).empty());
    const auto links = nodesOfKind(layout.root, ui::NodeKind::link);
    ASSERT_EQ(links.size(), 1u);
    // The title alone is the link.
    EXPECT_EQ(texts(*links[0]), std::vector<std::string>{"Buy milk"});
    // No shape inside the link means that the checkbox lies outside it, so a tap on the box does
    // not open the task by mistake.
    EXPECT_EQ(nodesOfKind(*links[0], ui::NodeKind::shape).size(), 0u);
  }
}

TEST_F(TaskLineTest, ARowWithoutInteractionIsOneLinkWhenLinked) {
  auto row = line(dated("2026-01-15"));
  // The token is still usable here. Turning interaction off is enough to drop the toggle, and the
  // link then grows from the title to the whole row.
  row.interactive = false;
  auto layout = show(row);
  auto links = nodesOfKind(layout.root, ui::NodeKind::link);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(nodesOfKind(*links[0], ui::NodeKind::shape).size(), 1u);  // the checkbox too
  EXPECT_TRUE(nodesOfKind(layout.root, ui::NodeKind::toggle).empty());
  row.linked = false;
  layout = show(row);
  EXPECT_TRUE(nodesOfKind(layout.root, ui::NodeKind::link).empty());
}

TEST_F(TaskLineTest, WithoutAURLSchemeNoLinksRemainButTheToggleWorks) {
  // Must be declared before the row is built and laid out, so that the links are made under this
  // bundle. The toggle survives because it works through an intent and needs no URL.
  ScopedMainBundle noScheme(std::string("group.test.plenda"), std::string(""));
  const auto layout = show(line(dated("2026-01-15")));
  EXPECT_TRUE(nodesOfKind(layout.root, ui::NodeKind::link).empty());
  ASSERT_EQ(nodesOfKind(layout.root, ui::NodeKind::toggle).size(), 1u);
  EXPECT_EQ(nodesOfKind(layout.root, ui::NodeKind::button).size(), 1u);
}

TEST_F(TaskLineTest, ACompletedTitleIsStruckThroughInItsColourInEveryShape) {
  JSONValue plain = dated("2026-01-15", true);
  plain.object()->erase("actionToken");
  // With the token the title sits inside a toggle, without it in a plain link. Both ways of
  // building the row must style it alike.
  for (const auto& value : {dated("2026-01-15", true), plain}) {
    const auto layout = show(line(value, Source::palette));
    const auto& title = textNode(layout.root, "Buy milk");
    EXPECT_TRUE(title.text->strikethrough);
    EXPECT_FALSE(title.text->strikethroughColor);  // the text's own colour
    EXPECT_EQ(title.color, hex(0x020202));
    EXPECT_EQ(title.text->font, ui::Font::system(12));
    EXPECT_EQ(title.text->lines, 1);
  }
}

TEST_F(TaskLineTest, AHiddenCompletedRowKeepsItsSlotAndTakesNoTaps) {
  JSONValue value = dated("2026-01-15", true);
  member(value, "hideWhenCompleted") = true;
  const auto layout = show(line(value), {200, 40});
  const auto toggles = nodesOfKind(layout.root, ui::NodeKind::toggle);
  // The toggle stays in the tree although nothing of it is visible; only its content gets opacity
  // 0. The rows below therefore do not move up when a task is completed.
  ASSERT_EQ(toggles.size(), 1u);
  const auto hidden =
      findAll(*toggles[0], [](const ui::LayoutNode& node) { return node.opacity == 0; });
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_EQ(hidden[0]->frame.height, 18);
  // Transparency alone would leave an invisible button that can still be tapped, and a screen
  // reader would still read it. Hit testing and accessibility are therefore switched off
  // separately.
  EXPECT_FALSE(hidden[0]->allowsHitTesting);
  EXPECT_TRUE(hidden[0]->accessibility.hidden);
  const auto& button = *nodesOfKind(*toggles[0], ui::NodeKind::button).at(0);
  const auto hit = ui::hitTest(layout, {button.frame.x + 9, button.frame.y + 9});
  // A hit on some surrounding node is acceptable as long as it carries no intent.
  EXPECT_FALSE(hit && hit->intent);

  // Open, the same row shows; completed without the flag, too.
  member(value, "complete") = false;
  const auto open = show(line(value), {200, 40});
  EXPECT_TRUE(
      findAll(open.root, [](const ui::LayoutNode& node) { return node.opacity == 0; }).empty());
  member(value, "complete") = true;
  member(value, "hideWhenCompleted") = false;
  const auto shown = show(line(value), {200, 40});
  EXPECT_TRUE(
      findAll(shown.root, [](const ui::LayoutNode& node) { return node.opacity == 0; }).empty());
}

TEST_F(TaskLineTest, TheTitleGivesWayToTheDateLabel) {
  JSONValue value = dated("2026-01-20");
  member(value, "title") = "A very long title that cannot fit";
  // At 120 points the two texts do not fit side by side. The date keeps its full width and ends at
  // the right edge, and the title is cut to what is left.
  const auto layout = show(line(value), {120, 18});
  const auto& date = textNode(layout.root, "1月20日 周二");
  EXPECT_FALSE(date.text->truncated);
  EXPECT_EQ(date.text->font, ui::Font::system(10));
  EXPECT_DOUBLE_EQ(date.frame.x + date.frame.width, 120);
  // The title comes first in the tree. It is fetched by position, and its frame may at most touch
  // the start of the date, so the two never overlap.
  const auto title = nodesOfKind(layout.root, ui::NodeKind::text).at(0);
  EXPECT_TRUE(title->text->truncated);
  EXPECT_LE(title->frame.x + title->frame.width, date.frame.x);
}

TEST_F(TaskLineTest, RowsAre18PointsHighWithTheCheckboxFirst) {
  const auto layout = show(line(dated("2026-01-15")), {200, 40});
  const auto rows = nodesOfKind(layout.root, ui::NodeKind::hstack);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->frame.height, 18);
  const auto shapes = nodesOfKind(layout.root, ui::NodeKind::shape);
  ASSERT_EQ(shapes.size(), 1u);
  // The margin on each side is (18 - 15.75) / 2 = 1.125. These values are exact in binary, so
  // plain equality works.
  EXPECT_EQ(shapes[0]->frame.x, 1.125);  // 15.75 wide, centred in 18
  EXPECT_EQ(shapes[0]->frame.width, 15.75);
  // The title starts after the 18-point checkbox area and a gap of 5, at x = 23. The gap counts
  // from that area, not from the smaller drawn box.
  EXPECT_EQ(textNode(layout.root, "Buy milk").frame.x, 18 + 5);
}

}  // namespace
