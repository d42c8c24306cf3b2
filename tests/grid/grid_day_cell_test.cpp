/*
 * Builds single day cells from a snapshot, lays them out at a fixed size and inspects the
 * resulting tree of nodes and drawing commands. The fixture's cell() does the work of the parent
 * view: it finds the day, limits the tasks to what fits and attaches the select navigation. Tests
 * change the shared snapshot first and then call cell(), because a finished cell does not pick up
 * later edits; flags such as isSelected are set on the cell before draw(). The expected positions
 * and scales follow from the fixed text measurer.
 */
#include "widgets/grid/calendar_grid_day_cell.h"

#include <gtest/gtest.h>

#include "tests/grid/grid_view_test.h"
#include "widgets/core/widget_hex_color.h"

namespace {

using namespace plenda;
using namespace plenda::testing;
namespace ui = platform::ui;
using Mode = CalendarGridMode;

// Cells of a grid 52 points wide (a large widget's column), as the root
// view would make them; the fixed measurer makes an ASCII character half
// its font size wide and any other character its full size.
class GridDayCell : public GridViewTest {
 protected:
  static constexpr double kWidth = 52;

  CalendarGridDayCell cell(Mode mode, double height, const std::string& key,
                           bool monochrome = false) const {
    const auto entry =
        gridViewEntry(mode, snapshot, gridViewPosition(mode, "2026-01-12", std::nullopt), false);
    CalendarGridDayCell made{.date = 0,
                             .entry = entry,
                             .colors = CalendarGridColors(entry, monochrome, false),
                             .height = height,
                             .reservedBottom = 0,
                             .key = key,
                             .day = std::nullopt,
                             .isToday = key == "2026-01-15",
                             .isSelected = false,
                             .inMonth = true,
                             .total = 0,
                             .shownTasks = {},
                             .select = std::nullopt};
    // A key the snapshot lacks leaves the day empty. The block below is then skipped, so the cell
    // has no total, tasks or navigation.
    for (const auto& day : snapshot.days) {
      if (day.date == key) made.day = day;
    }
    if (made.day) {
      made.select = entry.intent("select", key);
      // A negative total counts as zero, so it cannot produce an overflow count.
      made.total = std::max<std::int64_t>(made.day->calendarTotal, 0);
      const auto& tasks = made.day->calendarTasks;
      // The capacity comes from the cell's own layout, so the cell has to exist before its tasks
      // can be chosen. Taking the smaller number keeps the copy below within the list when there
      // is room to spare.
      const auto fit = std::min<std::size_t>(tasks.size(), made.layout().capacity());
      made.shownTasks.assign(tasks.begin(), tasks.begin() + static_cast<std::ptrdiff_t>(fit));
    }
    return made;
  }
  static ui::WidgetLayout draw(const CalendarGridDayCell& made) {
    return layOut(made.body(), {kWidth, made.height});
  }
  // The counts ("+N") shown, with where they are.
  static std::vector<const ui::LayoutNode*> counts(const ui::LayoutNode& root) {
    return findAll(root, [](const ui::LayoutNode& node) {
      return node.text && node.text->text.starts_with("+");
    });
  }
  // The result points into the layout, as do the nodes from counts(), so the layout must outlive
  // every use. A temporary layout will do only within a single expression.
  static const std::vector<ui::DrawingCommand>& dayCanvas(const ui::WidgetLayout& layout) {
    return nodesOfKind(layout.root, ui::NodeKind::canvas).at(0)->canvas;
  }

  // Each test gets a new fixture and so a fresh snapshot; changes made in one test do not reach
  // the next.
  WidgetSnapshot snapshot = gridViewSnapshot();
};

// The count is the total less the pills shown, and it appears only when above zero. With five
// tasks, three pills at height 56 leave "+2", none at height 18 leaves "+5", and five at height
// 100 leave nothing. A day with two tasks but no total also shows no count.
TEST_F(GridDayCell, TheOverflowCountTakesOnePlaceOnly) {
  auto& many = gridDay(snapshot, "2026-01-14");  // five tasks
  many.calendarTasks = gridViewSnapshot(5).days.front().calendarTasks;
  many.calendarTotal = 5;
  auto& unlisted = gridDay(snapshot, "2026-01-13");  // tasks the host did not list
  unlisted.calendarTotal = 3;
  auto& uncounted = gridDay(snapshot, "2026-01-16");  // tasks without a total
  uncounted.calendarTasks = gridViewSnapshot(2).days.front().calendarTasks;

  struct Case {
    const char* name;
    Mode mode;
    double height;
    const char* key;
    std::size_t pills;
    const char* count;  // "" for none
    double countTop;    // in the cell (a line of 9 centred in its place)
  };
  // The last number is the expected top edge. In the low cell the count sits in a header 10 high,
  // so a line of 9 starts at (10 - 9) / 2 = 0.5. In the week cell it comes below the top padding,
  // the header and the gap, at 15.
  const Case cases[] = {
      {"beside the last pill", Mode::month, 56, "2026-01-14", 3, "+2", 1 + 12 + 1 + 2 * 12},
      {"in the header when no pill row fits", Mode::month, 18, "2026-01-14", 0, "+5", 0.5},
      {"a line of its own", Mode::week, 60, "2026-01-13", 0, "+3", 1 + 12 + 1 + 1},
      {"none without a total", Mode::week, 60, "2026-01-16", 2, "", 0},
      {"none when all fit", Mode::week, 100, "2026-01-14", 5, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto made = cell(c.mode, c.height, c.key);
    EXPECT_EQ(made.shownTasks.size(), c.pills);
    const auto layout = draw(made);
    const auto shown = counts(layout.root);
    // An empty expected text starts with the terminating zero, which reads as false and asks for
    // no count at all.
    ASSERT_EQ(shown.size(), *c.count ? 1u : 0u);
    if (shown.empty()) continue;
    EXPECT_EQ(shown[0]->text->text, c.count);
    EXPECT_NEAR(shown[0]->frame.y, c.countTop, 1e-9);
    EXPECT_EQ(shown[0]->color, widgetHexColor("#11abac"));
    // Adding 1 to the pointer skips the plus sign, so "+2" is looked up as the spoken label with a
    // bare 2.
    EXPECT_EQ(labelled(layout.root, "另外 " + std::string(c.count + 1) + " 项日程").size(), 1u);
    // A tap on it opens the day.
    const auto opened = findAll(layout.root, [&](const ui::LayoutNode& node) {
      // Asks for a link whose only text is this very node, compared by address. A link around more
      // of the cell would hold other texts too and not match.
      const auto texts = nodesOfKind(node, ui::NodeKind::text);
      return node.link && texts.size() == 1 && texts[0] == shown[0];
    });
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->link,
              calendarURL("date=" + std::string(c.key) + "&account=" + kGridAccount));
  }
}

TEST_F(GridDayCell, ADayTheSnapshotLacksShowsADashAndCannotBeSelected) {
  // Removes the day itself, which differs from a day that is present without tasks: the cell must
  // say that its content is unavailable.
  std::erase_if(snapshot.days, [](const WidgetDay& day) { return day.date == "2026-01-14"; });
  const auto layout = draw(cell(Mode::week, 60, "2026-01-14"));
  const auto& dash = textNode(layout.root, "—");
  EXPECT_EQ(dash.accessibility.label, "该日期内容暂不可用");
  EXPECT_EQ(dash.text->font, ui::Font::system(9));
  EXPECT_EQ(dash.color, widgetHexColor("#616161"));
  EXPECT_TRUE(navigation(layout.root, "select").empty());
}

TEST_F(GridDayCell, AnInvisibleButtonUnderTheWholeCellSelectsTheDay) {
  auto made = cell(Mode::month, 56, "2026-01-14");
  // Set after cell(), which makes every cell unselected.
  made.isSelected = true;
  const auto layout = draw(made);
  const auto buttons = navigation(layout.root, "select");
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]->frame, (ui::Rect{0, 0, kWidth, 56}));
  EXPECT_EQ(parameter(*buttons[0], "value"), "2026-01-14");
  EXPECT_EQ(buttons[0]->accessibility.label, "选择 2026-01-14 的日程");
  EXPECT_TRUE(buttons[0]->accessibility.selected);
  // The counterpart without selection. at(0) throws when there is no button, so this also proves
  // that an unselected day can still be tapped.
  EXPECT_FALSE(navigation(draw(cell(Mode::month, 56, "2026-01-13")).root, "select")
                   .at(0)
                   ->accessibility.selected);

  // Without its navigation (a preview's day) the cell has no button.
  made.select.reset();
  EXPECT_TRUE(navigation(draw(made).root, "select").empty());
}

// Today changes the surface and selection adds a border, independently of each other. In
// monochrome both the surface and the lines are tints of the primary colour, or clear for an
// ordinary day.
TEST_F(GridDayCell, SurfacesGridLineAndSelectionBorder) {
  struct Case {
    const char* key;
    bool selected;
    bool monochrome;
    ui::Color surface;
    std::vector<std::pair<ui::Color, double>> borders;
  };
  const ui::Color grid = widgetHexColor("#d1d1d166");
  const ui::Color accent = widgetHexColor("#11abac");
  const ui::Color primary = ui::Color::primary();
  const Case cases[] = {
      {"2026-01-14", false, false, widgetHexColor("#ffffff"), {{grid, 0.5}}},
      {"2026-01-14", true, false, widgetHexColor("#ffffff"), {{grid, 0.5}, {accent, 1}}},
      // Today keeps its surface while another day is selected.
      {"2026-01-15", false, false, widgetHexColor("#ecf8f8"), {{grid, 0.5}}},
      {"2026-01-15", false, true, primary.opacity(0.08), {{primary.opacity(0.22), 0.5}}},
      {"2026-01-14", true, true, ui::Color::clear(), {{primary.opacity(0.22), 0.5}, {primary, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.key << (c.selected ? " selected" : "")
                                      << (c.monochrome ? " monochrome" : ""));
    auto made = cell(Mode::month, 56, c.key, c.monochrome);
    made.isSelected = c.selected;
    const auto layout = draw(made);
    // The surface must be the first colour node in the tree, before any other part of the cell.
    EXPECT_EQ(nodesOfKind(layout.root, ui::NodeKind::color).at(0)->color, c.surface);
    std::vector<std::pair<ui::Color, double>> borders;
    for (const auto* shape : nodesOfKind(layout.root, ui::NodeKind::shape)) {
      // Shapes that are not stroked, such as fills, are not borders and are left out.
      if (shape->shape->mode != ui::ShapeContent::Mode::stroke) continue;
      // Kept in tree order, so the comparison also requires the grid line to come before the
      // selection border.
      borders.emplace_back(*shape->color, shape->shape->lineWidth);
      // Borders span the whole cell, so they must let taps through to the button beneath.
      EXPECT_FALSE(shape->allowsHitTesting);
      EXPECT_EQ(shape->frame, (ui::Rect{0, 0, kWidth, 56}));
    }
    EXPECT_EQ(borders, c.borders);
    // Nothing is drawn outside the cell, and the clip's edge is not smoothed.
    EXPECT_EQ(layout.root.children.at(0).clip, false);
  }
}

TEST_F(GridDayCell, TheDayCanvasShrinksTheLabelIntoTheRoomTheNumberLeaves) {
  // The canvas is the cell's width less 2 at each side, less the badge and
  // the gap before it when there is one.
  struct Case {
    const char* name;
    const char* festival;  // nullptr for none
    const char* lunar;
    const char* marker;
    const char* label;  // what is drawn; "" for nothing
    bool accent;
    double scale;
  };
  // Gives 36.5 points for the label. Seven full-width characters at 7.5 need 52.5, so the scale is
  // 36.5 / 52.5, about 0.70. Eleven need 82.5, which would give 0.44 and is held at 0.65. A badge
  // takes 11 plus a gap of 2, leaving 23.5 for four characters that need 30, about 0.78.
  const double room = kWidth - 4 - 9.5 - 2;  // "14" at 9.5 points is 9.5 wide
  const Case cases[] = {
      {"lunar", nullptr, "初七", nullptr, "初七", false, 1},
      {"festival first", "元旦", "初七", nullptr, "元旦", true, 1},
      {"an empty festival falls back", "", "初七", nullptr, "初七", false, 1},
      {"shrunk into the room", "长长的节日名称", "初七", nullptr, "长长的节日名称", true,
       room / (7 * 7.5)},
      {"never below 0.65", "很长很长很长的节日名称", nullptr, nullptr, "很长很长很长的节日名称",
       true, 0.65},
      {"beside a badge", "节日名称", nullptr, "休", "节日名称", true, (room - 11 - 2) / (4 * 7.5)},
      {"nothing without labels", nullptr, nullptr, "班", "", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& day = gridDay(snapshot, "2026-01-14");
    // A null pointer becomes a missing label and "" an empty one; both must fall back to the lunar
    // label. All three fields are set on each pass, so nothing is left over from the case before.
    day.festivalLabel = c.festival ? std::optional<std::string>(c.festival) : std::nullopt;
    day.lunarLabel = c.lunar ? std::optional<std::string>(c.lunar) : std::nullopt;
    day.holidayMarker = c.marker ? std::optional<std::string>(c.marker) : std::nullopt;
    const auto layout = draw(cell(Mode::month, 56, "2026-01-14"));
    const auto& commands = dayCanvas(layout);
    // The number is drawn first and the label second, if there is one. Stopping here on a mismatch
    // protects the access to the second command.
    ASSERT_EQ(commands.size(), *c.label ? 2u : 1u);
    EXPECT_EQ(commands[0].text, "14");
    EXPECT_EQ(commands[0].rect, (ui::Rect{0, 0, 9.5, 12}));
    EXPECT_EQ(commands[0].font, ui::Font::system(9.5));
    EXPECT_EQ(commands[0].color, widgetHexColor("#242424"));
    if (!*c.label) continue;
    const auto& label = commands[1];
    EXPECT_EQ(label.text, c.label);
    EXPECT_EQ(label.font, ui::Font::system(7.5));
    // The accent colour marks a festival, while a lunar label takes the secondary colour.
    EXPECT_EQ(label.color, widgetHexColor(c.accent ? "#11abac" : "#616161"));
    EXPECT_NEAR(label.transform.a, c.scale, 1e-9);
    EXPECT_NEAR(label.transform.d, c.scale, 1e-9);
    EXPECT_NEAR(label.transform.tx, 9.5 + 2, 1e-9);
    const double labelRoom = c.marker ? room - 11 - 2 : room;
    // The rectangle is in coordinates before scaling, so it is divided by the scale: once shrunk,
    // it fills exactly the room left. The height below is treated the same way.
    EXPECT_NEAR(label.rect.width, labelRoom / c.scale, 1e-9);
    EXPECT_NEAR(label.rect.height, 12 / c.scale, 1e-9);
  }
}

// Today is marked by a heavier font, and a day outside the month by the secondary colour.
TEST_F(GridDayCell, TheDayNumberTodayAndOutsideTheMonth) {
  auto made = cell(Mode::month, 56, "2026-01-15");
  EXPECT_EQ(dayCanvas(draw(made))[0].font, ui::Font::system(9.5, ui::FontWeight::semibold));
  made = cell(Mode::month, 20, "2025-12-31");
  // cell() makes every day part of the month, so a day outside it has to be flagged by hand.
  made.inMonth = false;
  const auto layout = draw(made);
  EXPECT_EQ(dayCanvas(layout)[0].text, "31");
  EXPECT_EQ(dayCanvas(layout)[0].color, widgetHexColor("#616161"));
  // A compact cell: a header of 10 without top padding.
  EXPECT_EQ(dayCanvas(layout)[0].rect.height, 10);
  EXPECT_EQ(nodesOfKind(layout.root, ui::NodeKind::canvas).at(0)->frame.y, 0);
}

TEST_F(GridDayCell, OnlyRestAndWorkDaysGetABadge) {
  // Only these two markers make a badge. Any other text, or an empty one, is ignored and must not
  // leave an empty badge behind.
  for (const auto& [marker, badges] : {std::pair{"休", 1u}, {"班", 1u}, {"节", 0u}, {"", 0u}}) {
    SCOPED_TRACE(marker);
    gridDay(snapshot, "2026-01-14").holidayMarker = marker;
    const auto layout = draw(cell(Mode::month, 56, "2026-01-14"));
    const auto found = findAll(layout.root, [&](const ui::LayoutNode& node) {
      // The font size of 7 tells the badge from other text in the cell that might hold the same
      // character.
      return node.text && node.text->text == marker && node.text->font.size == 7;
    });
    EXPECT_EQ(found.size(), badges);
  }
}

}  // namespace
