/*
 * Lays out the header row of the grid and inspects the resulting nodes: the two arrows, the title
 * between them, and their fonts and colours. Each test builds an entry, passes it through draw and
 * searches the layout tree. An arrow can be a working button or a dimmed symbol, and side reduces
 * both to one form so that a single set of checks covers them. The buttons are compared with what
 * the entry itself would hand out.
 */
#include "widgets/grid/calendar_grid_header.h"

#include <gtest/gtest.h>

#include "platform/widgetkit/intent_value.h"
#include "tests/grid/grid_view_test.h"
#include "widgets/core/widget_hex_color.h"
#include "widgets/grid/calendar_grid_sample.h"

namespace {

using namespace plenda;
using namespace plenda::testing;
namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;
using platform::widgetkit::WidgetRenderingMode;
using Mode = CalendarGridMode;

class GridHeader : public GridViewTest {
 protected:
  // The default width of 364 puts the middle of the row at 182, which the arrow test relies on.
  // The height of 22 is also the height expected of each arrow.
  static ui::WidgetLayout draw(const CalendarGridEntry& entry, double width = 364,
                               bool monochrome = false) {
    const CalendarGridColors colors(entry, monochrome, false);
    return layOut(CalendarGridHeader{entry, colors}.body(), {width, 22});
  }
  // The arrows: a button that runs the navigation, or a dimmed, inert symbol.
  struct Side {
    // The defaults describe an arrow that was not found. Its frame then stays empty, so the size
    // checks fail instead of passing by accident.
    bool button = false;
    std::string value;
    std::string label;
    ui::Rect frame;
    double opacity = 1;
    bool hidden = false;
  };
  // Looks for a button by its operation first and for the symbol only when there is none. An inert
  // arrow has no operation to be found by.
  static Side side(const ui::LayoutNode& root, const char* symbol, const char* operation) {
    Side found;
    const auto buttons = navigation(root, operation);
    if (!buttons.empty()) {
      found.button = true;
      found.value = parameter(*buttons.front(), "value");
      found.label = buttons.front()->accessibility.label.value_or("");
      found.frame = buttons.front()->frame;
      return found;
    }
    // Both arrows can be inert at once, so the dimmed nodes are told apart by the name of their
    // symbol. Value and label stay empty for them, as the checks expect.
    const auto dimmed = findAll(root, [](const ui::LayoutNode& node) { return node.opacity != 1; });
    for (const auto* node : dimmed) {
      if (nodesOfKind(*node, ui::NodeKind::image).at(0)->symbol->name != symbol) continue;
      found.frame = node->frame;
      found.opacity = node->opacity;
      found.hidden = node->accessibility.hidden;
    }
    return found;
  }
};

// An arrow works when the period it leads to is covered by the snapshot and the entry can hand out
// a button. The cases take away one or the other.
TEST_F(GridHeader, ArrowsLeadToTheCoveredPeriodsAroundTheShownOne) {
  struct Case {
    const char* name;
    CalendarGridEntry entry;
    const char* previous;  // the button's value; "" for an inert arrow
    const char* next;
  };
  auto preview = CalendarGridSample::entry(Mode::month, true, kGridNow);
  auto unified = gridViewEntry(Mode::week, gridViewSnapshot());
  unified.unified = true;
  // A month in January leads to December and February, while from February the next would be
  // March, which is not covered. A fortnight moves by 14 days: 12 January leads back to 29
  // December and on to 26 January.
  const Case cases[] = {
      // The snapshot holds December to February.
      {"month without position, from the default anchor",
       gridViewEntry(Mode::month, gridViewSnapshot()), "2025-12-01", "2026-02-01"},
      {"the last covered month",
       gridViewEntry(Mode::month, gridViewSnapshot(),
                     gridViewPosition(Mode::month, "2026-02-01", std::nullopt)),
       "2026-01-01", ""},
      {"the first covered week",
       gridViewEntry(Mode::week, gridViewSnapshot(),
                     gridViewPosition(Mode::week, "2025-12-01", std::nullopt)),
       "", "2025-12-08"},
      {"a fortnight",
       gridViewEntry(Mode::fortnight, gridViewSnapshot(),
                     gridViewPosition(Mode::fortnight, "2026-01-12", std::nullopt)),
       "2025-12-29", "2026-01-26"},
      {"a week grid needs a position", gridViewEntry(Mode::week, gridViewSnapshot()), "", ""},
      {"a unified grid without position", unified, "", ""},
      {"a preview", preview, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto layout = draw(c.entry);
    const auto previous = side(layout.root, "chevron.left", "previous");
    const auto next = side(layout.root, "chevron.right", "next");
    // Both sides go through the same checks. An empty expected value means an inert arrow, which
    // must then have no label either.
    for (const auto& [shown, value, label] :
         {std::tuple{previous, c.previous, "上一时段"}, std::tuple{next, c.next, "下一时段"}}) {
      EXPECT_EQ(shown.button, *value != '\0');
      EXPECT_EQ(shown.value, value);
      EXPECT_EQ(shown.label, shown.button ? label : "");
      // Both sides keep their place, with or without a button.
      EXPECT_EQ(shown.frame.width, 18);
      EXPECT_EQ(shown.frame.height, 22);
      // An inert arrow is dimmed to 0.3 and also hidden from accessibility, so it is not announced
      // as something to press.
      EXPECT_EQ(shown.opacity, shown.button ? 1 : 0.3);
      EXPECT_EQ(shown.hidden, !shown.button);
    }
    // The title sits between them, in the middle of the row.
    const auto& title = textNode(layout.root, c.entry.title());
    // A gap of 2 lies on each side of the title. As both arrows are equally wide, the title does
    // not shift when one of them turns inert.
    EXPECT_EQ(previous.frame.maxX() + 2, title.frame.x);
    EXPECT_EQ(title.frame.maxX() + 2, next.frame.x);
    EXPECT_NEAR(previous.frame.x + (next.frame.maxX() - previous.frame.x) / 2, 182, 1e-9);
  }
}

TEST_F(GridHeader, TheButtonCarriesWhatTheGridShows) {
  const auto entry = gridViewEntry(Mode::month, gridViewSnapshot(),
                                   gridViewPosition(Mode::month, "2026-01-01", "2026-01-20"));
  const auto layout = draw(entry);
  const auto next = navigation(layout.root, "next");
  // A fatal check, because the lines below use the first button.
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next.front()->intent->type, "SetCalendarGridPositionIntent");
  // Comparing with the entry's own intent shows that the header passes on its parameters
  // unchanged, with the target month as the value.
  EXPECT_EQ(next.front()->intent->parameters,
            platform::widgetkit::intentValue(*entry.intent("next", "2026-02-01")).parameters);
  // The token of a per-mode month is its anchor alone; the selected day, 20 January, is not part
  // of it.
  EXPECT_EQ(parameter(*next.front(), "sourcePosition"), "2026-01-01");
}

TEST_F(GridHeader, FontsColoursAndALongTitle) {
  const auto entry = gridViewEntry(Mode::month, gridViewSnapshot());
  const auto layout = draw(entry);
  const auto& title = textNode(layout.root, "2026年1月");
  EXPECT_EQ(title.text->font, ui::Font::system(13, ui::FontWeight::semibold));
  EXPECT_EQ(title.color, widgetHexColor("#11abac"));
  for (const auto* arrow : nodesOfKind(layout.root, ui::NodeKind::image)) {
    EXPECT_EQ(arrow->symbol->font, ui::Font::system(11));
    EXPECT_EQ(arrow->color, widgetHexColor("#11abac"));
  }
  // In monochrome the arrows take the primary colour instead of the snapshot's accent colour.
  const auto monochrome = draw(entry, 364, true);
  for (const auto* node : nodesOfKind(monochrome.root, ui::NodeKind::image))
    EXPECT_EQ(node->color, ui::Color::primary());

  // Too wide for its row, the title shrinks to 0.8 of its size, then is cut.
  const auto narrow = draw(entry, 18 + 2 + 30 + 2 + 18);
  // The row is 70 wide. Two arrows of 18 and two gaps of 2 leave 30 for the title, too little even
  // at the smallest size of 13 times 0.8, or 10.4, so it ends up both shrunk and cut.
  const auto& cut = *nodesOfKind(narrow.root, ui::NodeKind::text).at(0);
  EXPECT_NEAR(cut.text->font.size, 13 * 0.8, 1e-9);
  EXPECT_EQ(cut.text->lines, 1);
  EXPECT_TRUE(cut.text->truncated);
}

}  // namespace
