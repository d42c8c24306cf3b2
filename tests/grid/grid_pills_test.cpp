/*
 * Lays out CalendarGridPills with a fixed text measurer and checks both sides of the result: the
 * drawing commands of one canvas, which paint the pills and titles, and the row nodes, which carry
 * links and labels. A test builds its pills from the fixture's entry with pills(), lays them out
 * with draw() and reads the tree through canvas(), fills(), links() and labelled(). Pills and rows
 * are held to the same numbers, since a row that drifted from its pill would open the wrong task.
 * The nodes belong to the layout, which has to stay alive while they are read.
 */
#include "widgets/grid/calendar_grid_pills.h"

#include <gtest/gtest.h>

#include "tests/grid/grid_view_test.h"
#include "widgets/core/widget_hex_color.h"
#include "widgets/grid/calendar_grid_sample.h"

namespace {

using namespace plenda;
using namespace plenda::testing;
namespace ui = platform::ui;
using Mode = CalendarGridMode;
using Kind = ui::DrawingCommand::Kind;

// Pills of a cell's width (48 points inside a large widget's column). The
// fixed measurer makes "+2" at 9 points 9 wide.
class GridPills : public GridViewTest {
 protected:
  static constexpr double kWidth = 48;

  // Copies the fixture's current entry, so a test that needs another one must assign it before
  // calling this. With a height of 11 and a spacing of 1, pill i starts at y = 12 * i.
  CalendarGridPills pills(std::vector<WidgetTask> tasks, std::int64_t remaining = 0) const {
    return {.tasks = std::move(tasks),
            .entry = entry,
            .dateKey = "2026-01-14",
            .height = 11,
            .spacing = 1,
            .monochrome = false,
            .font = ui::Font::system(9),
            .accent = widgetHexColor("#11abac"),
            .remaining = remaining};
  }
  // Tasks that differ in id and title but share one colour: tasks(2) gives t0 titled 任务0 and t1
  // titled 任务1. The index tells a test which task a link, label or title came from.
  static std::vector<WidgetTask> tasks(int count) {
    std::vector<WidgetTask> made;
    for (int i = 0; i < count; ++i)
      made.push_back(gridTask("t" + std::to_string(i), "任务" + std::to_string(i), "#edaa72"));
    return made;
  }
  // At the top-leading corner, as the cell places them.
  static ui::WidgetLayout draw(const CalendarGridPills& shown, double width = kWidth,
                               const ui::EnvironmentValues& values = environment()) {
    // The unbounded frame takes up the whole proposal and pins the pills to its corner. Centred in
    // 60 points, three pills of 35 points in all would start at 12.5 and the expected y values
    // would not hold.
    return layOut(shown.body().frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity,
                                                       .maxHeight = ui::kInfinity,
                                                       .alignment = ui::Alignment::topLeading()}),
                  {width, 60}, values);
  }
  // The reference points into the layout, so the layout must outlive it.
  static const ui::LayoutNode& canvas(const ui::WidgetLayout& layout) {
    return *nodesOfKind(layout.root, ui::NodeKind::canvas).at(0);
  }
  // The pills drawn: their fills in full colour.
  static std::vector<ui::DrawingCommand> fills(const ui::WidgetLayout& layout) {
    // Looks at the top level of the canvas alone. Monochrome fills sit inside layer commands,
    // which are not opened here, so the monochrome test walks the commands itself.
    std::vector<ui::DrawingCommand> found;
    for (const auto& command : canvas(layout).canvas) {
      if (command.kind == Kind::fillPath) found.push_back(command);
    }
    return found;
  }
  // The link expected of a task's row: the day's link with the task added at the end. The count's
  // link lacks that last part.
  static std::string taskLink(const std::string& task) {
    return calendarURL("date=2026-01-14&account=" + kGridAccount + "&task=" + task);
  }

  CalendarGridEntry entry = gridViewEntry(Mode::month, gridViewSnapshot());
};

TEST_F(GridPills, OneCanvasOfPillsUnderARowOfTheSameGeometryEach) {
  // Three pills take 3 * 11 + 2 * 1 = 35 points and one takes 11: spacing lies between pills, with
  // none after the last.
  for (const auto& [count, height] : {std::pair{3, 35.0}, {1, 11.0}}) {
    SCOPED_TRACE(count);
    const auto layout = draw(pills(tasks(count)));
    EXPECT_EQ(canvas(layout).frame, (ui::Rect{0, 0, kWidth, height}));
    const auto drawn = fills(layout);
    const auto rows = links(layout.root);
    // Sizes are asserted before the loop because it indexes both vectors and would run past the
    // end of a shorter one.
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(count));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      // For i = 2 this is y = 24 with its bottom edge at 35, the height of the whole canvas.
      const ui::Rect pill{0, 12.0 * i, kWidth, 11};
      EXPECT_EQ(drawn[i].path, ui::Path::roundedRectangle(pill, 2, ui::CornerStyle::continuous));
      EXPECT_EQ(rows[i]->frame, pill);
      EXPECT_EQ(rows[i]->link, taskLink("t" + std::to_string(i)));
    }
  }
}

TEST_F(GridPills, TheLastPillMakesRoomForTheCountOfTheOthers) {
  struct Case {
    const char* name;
    std::int64_t remaining;
    double width;
    double lastPill;  // 0: not drawn
    const char* count;
  };
  // At 48 points the last pill keeps 48 - 12 = 36. At 9 points the same sum gives -3, so there is
  // no pill left to draw.
  const Case cases[] = {
      // "+2" is 9 wide, and 3 more apart from the pill.
      {"two more", 2, kWidth, kWidth - 12, "+2"},
      {"none more", 0, kWidth, kWidth, ""},
      {"a count as wide as the cell", 2, 9, 0, "+2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto layout = draw(pills(tasks(3), c.remaining), c.width);
    const auto drawn = fills(layout);
    // A pill without room is left out of the canvas, which then holds just the first two fills.
    ASSERT_EQ(drawn.size(), c.lastPill > 0 ? 3u : 2u);
    EXPECT_EQ(drawn[0].path.boundingRect().width, c.width);
    if (c.lastPill > 0) {
      EXPECT_EQ(drawn[2].path.boundingRect().width, c.lastPill);
    }
    // The last row and its link are there, pill or not.
    const auto rows = links(layout.root);
    // Finds the count by its leading plus sign, which none of the titles from tasks() has.
    const auto counts = findAll(layout.root, [](const ui::LayoutNode& node) {
      return node.text && node.text->text.starts_with("+");
    });
    // An empty expected string stands for no count node.
    ASSERT_EQ(counts.size(), *c.count ? 1u : 0u);
    if (counts.empty()) {
      ASSERT_EQ(rows.size(), 3u);
      continue;
    }
    // The count opens the day, in the gap beside the last pill.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2]->link, taskLink("t2"));
    EXPECT_EQ(rows[3]->link, calendarURL("date=2026-01-14&account=" + kGridAccount));
    EXPECT_EQ(counts[0]->text->text, c.count);
    // 24 is the top of the third row, 2 * 12, so the count shares a line with the last pill.
    EXPECT_EQ(counts[0]->frame.y, 24);
    // The pill ends at 36 and the count at 48. Being 9 wide, the count starts at 39, which leaves
    // the gap of 3. Without a pill these edges are not compared.
    if (c.lastPill > 0) {
      EXPECT_EQ(rows[2]->frame.maxX(), c.lastPill);
      EXPECT_EQ(counts[0]->frame.maxX(), c.width);
    }
    EXPECT_EQ(labelled(layout.root, "另外 2 项日程").size(), 1u);
  }
}

// If the last row were found by its task's id, the first twin would match too and could be
// shortened or given the count as well.
TEST_F(GridPills, RowsGoByPositionEvenWhenTwoTasksShareAnID) {
  auto twins = tasks(2);
  twins[1].id = twins[0].id;
  const auto layout = draw(pills(twins, 4));
  const auto drawn = fills(layout);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].path.boundingRect().width, kWidth);
  // The exact width is pinned by the test above; what matters here is that the second twin alone
  // gives way.
  EXPECT_LT(drawn[1].path.boundingRect().width, kWidth);
  EXPECT_EQ(labelled(layout.root, "另外 4 项日程").size(), 1u);
}

// Four tasks with a different mix each: the first overrides strikethrough, text and background,
// the second sets the strikethrough to false, the third is complete and has a colour that does not
// parse, and the last stays as made.
TEST_F(GridPills, TitlesAndColoursOfEachTask) {
  auto shown = tasks(4);
  shown[0].calendarStrikethrough = true;
  shown[0].calendarTextColor = "#ff0000";
  shown[0].calendarBackgroundColor = "#00ff00";
  shown[1].calendarStrikethrough = false;
  shown[2].color = "blue";
  shown[2].complete = true;
  // The expected colours are the same in both schemes, so neither pills nor titles may follow the
  // scheme.
  for (const auto scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
    auto values = environment();
    values.colorScheme = scheme;
    const auto layout = draw(pills(shown), kWidth, values);
    std::vector<ui::DrawingCommand> titles;
    std::vector<ui::Color> backgrounds;
    // Titles and fills are picked out of one list in drawing order, so index i means task i in
    // both vectors.
    for (const auto& command : canvas(layout).canvas) {
      if (command.kind == Kind::drawText) titles.push_back(command);
      if (command.kind == Kind::fillPath) backgrounds.push_back(command.color);
    }
    ASSERT_EQ(titles.size(), 4u);
    // A calendar background goes before the task's colour, so #00ff00 beats #edaa72 for the first
    // task. A colour that does not parse falls back to the accent given in pills().
    EXPECT_EQ(backgrounds,
              (std::vector<ui::Color>{widgetHexColor("#00ff00"), widgetHexColor("#edaa72"),
                                      widgetHexColor("#11abac"),  // unparsable
                                      widgetHexColor("#edaa72")}));
    EXPECT_TRUE(titles[0].strikethrough);
    EXPECT_FALSE(titles[1].strikethrough);
    EXPECT_FALSE(titles[3].strikethrough);
    EXPECT_EQ(titles[0].color, widgetHexColor("#ff0000"));
    EXPECT_EQ(titles[1].color, widgetHexColor("#242424"));  // in either scheme
    // Inset by 3 at the left and right, not at the top and bottom.
    EXPECT_EQ(titles[1].rect, (ui::Rect{3, 12, kWidth - 6, 11}));
    EXPECT_EQ(titles[1].font, ui::Font::system(9));
    EXPECT_EQ(titles[1].text, "任务1");
    // A complete task says so in its label, while the label of an open one is the bare title.
    EXPECT_EQ(labelled(layout.root, "已完成：任务2").size(), 1u);
    EXPECT_EQ(labelled(layout.root, "任务1").size(), 1u);
  }
}

// destinationOut erases what lies beneath the drawn shape, so the letters become holes in the
// pill. A layer for each pill keeps the erasing inside it; without one, the title would also cut
// into whatever the canvas already held.
TEST_F(GridPills, InMonochromeTitlesAreCutOutOfPrimaryPills) {
  auto shown = pills(tasks(2));
  shown.monochrome = true;
  const auto layout = draw(shown);
  const auto& commands = canvas(layout).canvas;
  ASSERT_EQ(commands.size(), 2u);
  for (const auto& layer : commands) {
    ASSERT_EQ(layer.kind, Kind::layer);
    EXPECT_EQ(layer.blendMode, ui::BlendMode::normal);
    // The order counts: a title drawn before the fill would have nothing to erase and the fill
    // would then cover it.
    ASSERT_EQ(layer.commands.size(), 2u);
    EXPECT_EQ(layer.commands[0].kind, Kind::fillPath);
    EXPECT_EQ(layer.commands[0].color, ui::Color::primary());
    EXPECT_EQ(layer.commands[1].kind, Kind::drawText);
    EXPECT_EQ(layer.commands[1].blendMode, ui::BlendMode::destinationOut);
  }
}

// A preview still draws its pills and labels its count, so the absence of links is not just an
// empty layout.
TEST_F(GridPills, APreviewLinksNothingAndItsRowsTakeNoTaps) {
  entry = CalendarGridSample::entry(Mode::month, true, kGridNow);
  const auto layout = draw(pills(tasks(2), 3));
  EXPECT_TRUE(links(layout.root).empty());
  EXPECT_EQ(fills(layout).size(), 2u);
  EXPECT_EQ(labelled(layout.root, "另外 3 项日程").size(), 1u);
  for (const auto* area : labelled(layout.root, "任务0")) EXPECT_FALSE(area->allowsHitTesting);
  // Without the host's scheme there is no link either.
  entry = gridViewEntry(Mode::month, gridViewSnapshot());
  const ScopedMainBundle noScheme("group.test.plenda", std::nullopt);
  // The entry is an ordinary one again, which leaves the missing scheme as the reason for the
  // absent links.
  EXPECT_TRUE(links(draw(pills(tasks(2), 3)).root).empty());
}

}  // namespace
