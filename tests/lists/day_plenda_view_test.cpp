/*
 * Lays out DayPlendaView for prepared snapshots and inspects the resulting node tree: how many
 * rows fit, where things stand, which links exist and what an empty or expired list shows. A test
 * edits the snapshot JSON first, because listEntry decodes it into the entry and later edits would
 * have no effect. The entry then goes through show, or through PlendaWidgetView when a widget
 * family is being tested, and the helpers query the tree. Rows are counted by their unchecked
 * checkbox shapes, so the prepared tasks have to be open ones.
 */
#include "widgets/lists/day_plenda_view.h"

#include <gtest/gtest.h>

#include "tests/lists/list_views_fixture.h"
#include "widgets/lists/plenda_widget_view.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;
using plenda::DayPlendaView;
using plenda::PlendaEntry;
using namespace plenda::testing;

// Static helpers on top of the list fixture, whose constructor sets the time zone and whose bundle
// supplies the URL scheme that the expected links contain.
class DayPlendaViewTest : public ListViewsTest {
 protected:
  // The sample snapshot whose "recent" list holds `count` open to-dos
  // ("T0", "T1", ...) and says it shows `visible` of them.
  static JSONValue recentList(int count, std::optional<int> visible = std::nullopt) {
    JSONValue snapshot = sampleSnapshot();
    JSONValue::Array tasks;
    for (int i = 0; i < count; ++i)
      tasks.push_back(task("r" + std::to_string(i), "T" + std::to_string(i)));
    // Element 0 of the sample's lists is the recent one. The number of tasks sent and the number
    // said to be visible are set apart, so a test can claim more to-dos than the snapshot carries.
    auto& recent = element(member(snapshot, "lists"), 0);
    member(recent, "tasks") = tasks;
    member(recent, "total") = count;
    member(recent, "visibleTotal") = visible.value_or(count);
    return snapshot;
  }
  static ui::WidgetLayout show(const PlendaEntry& entry, ui::Size size = {200, 150}) {
    return layOut(DayPlendaView{entry}.body(), size, environment());
  }
};

// Rows drawn (one checkbox each) and the texts of the remaining links.
std::size_t rowCount(const ui::LayoutNode& root) {
  // A completed task draws other shapes and would not be counted here.
  return findAll(root,
                 [](const ui::LayoutNode& node) {
                   return node.shape && node.shape->name == "listCompletion.unchecked";
                 })
      .size();
}
std::vector<std::string> remainingLinks(const ui::LayoutNode& root) {
  std::vector<std::string> found;
  // Looks inside link nodes only, so a remaining text drawn without a link is not found by this
  // helper.
  for (const auto* link : nodesOfKind(root, ui::NodeKind::link)) {
    for (const auto& text : texts(*link)) {
      if (text.starts_with("还有")) found.push_back(text);
    }
  }
  return found;
}

TEST_F(DayPlendaViewTest, RowsThatFitAndTheRemainingLink) {
  struct Case {
    const char* name;
    int tasks;
    std::optional<int> visible;
    std::optional<WidgetFamily> family;  // through the root view at its size, else 200 x 150
    std::size_t rows;
    std::optional<std::string> remaining;
  };
  // At a height of 150 the rows start at 25 and are 18 high with 2 between them. Six end at 25 + 6
  // * 18 + 5 * 2 = 143, but a seventh would end at 163. The remaining link then takes the place of
  // a row: 5 are drawn and 7 - 5 = 2 are left. With 3 tasks sent and 5 said to be visible, 5 - 3 =
  // 2 are left although there is room for more rows.
  const Case cases[] = {
      {"150 holds six", 6, std::nullopt, std::nullopt, 6, std::nullopt},
      {"150 with seven", 7, std::nullopt, std::nullopt, 5, "还有 2 项"},
      {"more shown than sent", 3, 5, std::nullopt, 3, "还有 2 项"},
      {"small", 7, std::nullopt, WidgetFamily::systemSmall, 6, "还有 1 项"},
      {"medium", 6, std::nullopt, WidgetFamily::systemMedium, 6, std::nullopt},
      {"large holds seventeen", 17, std::nullopt, WidgetFamily::systemLarge, 17, std::nullopt},
      {"large with twenty", 20, std::nullopt, WidgetFamily::systemLarge, 16, "还有 4 项"},
  };
  for (const auto& c : cases) {
    const PlendaEntry entry = listEntry(recentList(c.tasks, c.visible), "recent");
    ui::WidgetLayout layout;
    // The root view is laid out at the full size of the family, so whatever space it puts around
    // the list counts in these row numbers.
    if (c.family) {
      const auto size = platform::widgetkit::familySize(*c.family);
      layout = layOut(plenda::PlendaWidgetView{entry, false}.body(), {size.width, size.height},
                      environment(ui::ColorScheme::light,
                                  platform::widgetkit::WidgetRenderingMode::fullColor, *c.family));
    } else {
      layout = show(entry);
    }
    EXPECT_EQ(rowCount(layout.root), c.rows) << c.name;
    const auto links = remainingLinks(layout.root);
    if (c.remaining) {
      // Comparing the whole vector also fails when the link is drawn twice.
      EXPECT_EQ(links, std::vector<std::string>{*c.remaining}) << c.name;
    } else {
      EXPECT_TRUE(links.empty()) << c.name;
    }
  }
}

TEST_F(DayPlendaViewTest, HeaderRowsAndLinkInTheirPlaces) {
  const auto layout = show(listEntry(recentList(7), "recent"));
  const auto& title = textNode(layout.root, "Recent");
  EXPECT_EQ(title.frame.height, 16);
  EXPECT_EQ(title.text->font, ui::Font::system(13, ui::FontWeight::semibold));
  EXPECT_EQ(title.color, hex(0x11abac));
  // The rows start at 22 + 3 = 25, and centring adds (18 - 14) / 2 = 2. The next row follows 20
  // lower: its height of 18 and a gap of 2.
  EXPECT_EQ(textNode(layout.root, "T0").frame.y,
            22 + 3 + 2);  // the 18-point row centres a 14-point line
  EXPECT_EQ(textNode(layout.root, "T1").frame.y, 22 + 3 + 20 + 2);
  const auto& more = textNode(layout.root, "还有 2 项");
  EXPECT_EQ(more.text->font, ui::Font::system(10));
  EXPECT_EQ(more.color, hex(0x616161));
  // The link sits on the bottom edge of the 150-point view, not directly under the last row.
  EXPECT_EQ(more.frame.y + more.frame.height, 150);
  const auto links = nodesOfKind(layout.root, ui::NodeKind::link);
  // The add button is a link as well, so the wanted one is picked by its text.
  const auto found = std::find_if(links.begin(), links.end(), [](const ui::LayoutNode* link) {
    return texts(*link) == std::vector<std::string>{"还有 2 项"};
  });
  ASSERT_NE(found, links.end());
  EXPECT_EQ(*(*found)->link,
            "plenda://widget/day-plenda?date=2026-01-15&account=" + kAccountKey + "&list=recent");
}

TEST_F(DayPlendaViewTest, HeaderDateAndAddLink) {
  JSONValue snapshot = sampleSnapshot();
  const auto dayList = show(listEntry(snapshot));
  const auto& date = textNode(dayList.root, "01/15");
  EXPECT_EQ(date.text->font, ui::Font::system(11));
  EXPECT_EQ(date.color, hex(0x616161));
  const auto images = nodesOfKind(dayList.root, ui::NodeKind::image);
  // The checkboxes are shapes, not images, which leaves the plus sign as the single image of the
  // tree.
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->symbol->name, "plus.circle.fill");
  EXPECT_EQ(images[0]->symbol->font, ui::Font::system(16));
  EXPECT_EQ(images[0]->color, hex(0x11abac));
  // The suffix sets the add link apart from links that open the list, which carry the same date,
  // account and list parameters.
  const auto add = findAll(dayList.root, [](const ui::LayoutNode& node) {
    return node.link && node.link->ends_with("&add=1");
  });
  ASSERT_EQ(add.size(), 1u);
  EXPECT_EQ(add[0]->accessibility.label, "添加事件");
  EXPECT_EQ(add[0]->frame.width, 20);
  EXPECT_EQ(add[0]->frame.height, 20);
  // The right edge of the 20-point button meets the right edge of the 200-point view.
  EXPECT_EQ(add[0]->frame.x + 20, 200);
  EXPECT_EQ(*add[0]->link, "plenda://widget/day-plenda?date=2026-01-15&account=" + kAccountKey +
                               "&list=day-plenda&add=1");

  // The recent list has no date; without the add button there is no link.
  PlendaEntry recent = listEntry(snapshot, "recent");
  recent.showAddButton = false;
  const auto plain = show(recent);
  EXPECT_TRUE(nodesOfKind(plain.root, ui::NodeKind::image).empty());
  for (const auto& text : texts(plain.root)) EXPECT_EQ(text.find("01/15"), std::string::npos);
}

TEST_F(DayPlendaViewTest, WithoutAURLSchemeNeitherAddNorRemainingLink) {
  ScopedMainBundle noScheme(std::string("group.test.plenda"), std::string(""));
  const auto layout = show(listEntry(recentList(9), "recent"));
  EXPECT_TRUE(nodesOfKind(layout.root, ui::NodeKind::link).empty());
  EXPECT_TRUE(nodesOfKind(layout.root, ui::NodeKind::image).empty());
  // Nine tasks give the same 5 rows as seven do with a link. The row count depends on how many
  // tasks there are, not on whether the link can be built.
  EXPECT_EQ(rowCount(layout.root), 5u);  // the link's room is still kept
  // All texts are searched because remainingLinks would miss a text standing outside a link.
  for (const auto& text : texts(layout.root)) EXPECT_FALSE(text.starts_with("还有"));
}

TEST_F(DayPlendaViewTest, EmptyStates) {
  struct Case {
    const char* name;
    std::function<void(JSONValue&)> change;
    const char* list;
    const char* text;
    const char* symbol;
  };
  // The text depends on more than the absence of rows. With a total of 4 and nothing to show, the
  // list counts as done, while the unchanged category has no to-dos at all. A visible total of -3
  // acts like zero and must not produce a remaining link with a negative number.
  const Case cases[] = {
      {"no day for the date", [](JSONValue& s) { member(s, "days") = JSONValue::Array{}; },
       "day-plenda", "今天没有待办", "sun.max"},
      {"all done",
       [](JSONValue& s) {
         auto& work = element(member(s, "lists"), 1);
         member(work, "total") = 4;
       },
       "category.work", "当前列表待办已完成", "checkmark.circle"},
      {"empty category", [](JSONValue&) {}, "category.work", "当前列表没有待办", "sun.max"},
      {"negative visible total",
       [](JSONValue& s) { member(element(member(s, "lists"), 0), "visibleTotal") = -3; }, "recent",
       "当前列表待办已完成", "checkmark.circle"},
  };
  for (const auto& c : cases) {
    JSONValue snapshot = sampleSnapshot();
    c.change(snapshot);
    const auto layout = show(listEntry(snapshot, c.list));
    const auto labels = nodesOfKind(layout.root, ui::NodeKind::label);
    // The lines below index the first label, so the test has to stop here if there is none.
    ASSERT_EQ(labels.size(), 1u) << c.name;
    EXPECT_EQ(texts(*labels[0]), std::vector<std::string>{c.text}) << c.name;
    const auto symbol = nodesOfKind(*labels[0], ui::NodeKind::image).at(0);
    EXPECT_EQ(symbol->symbol->name, c.symbol) << c.name;
    EXPECT_EQ(symbol->color, hex(0x616161)) << c.name;
    EXPECT_EQ(symbol->symbol->font, ui::Font::system(11)) << c.name;
    EXPECT_EQ(rowCount(layout.root), 0u) << c.name;
    EXPECT_TRUE(remainingLinks(layout.root).empty()) << c.name;
    // In the vertical middle of the space below the header.
    const double middle = labels[0]->frame.y + labels[0]->frame.height / 2;
    // The header and its gap take 25 points, so the middle is 25 + 125 / 2 = 87.5. The tolerance
    // leaves room for half a point of rounding.
    EXPECT_NEAR(middle, 25 + (150 - 25) / 2.0, 0.5) << c.name;
  }
}

TEST_F(DayPlendaViewTest, AnEntryThatIsNotReadyShowsOnlyTheStateView) {
  PlendaEntry entry = listEntry(recentList(3), "recent");
  // Two days later the snapshot counts as expired, so its three open tasks must not be drawn any
  // more.
  entry.date = kNow + 2 * 86400;
  const auto layout = show(entry);
  EXPECT_EQ(rowCount(layout.root), 0u);
  const auto labels = nodesOfKind(layout.root, ui::NodeKind::label);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(texts(*labels[0]), std::vector<std::string>{"Recent"});
  EXPECT_EQ(texts(layout.root),
            (std::vector<std::string>{"Recent", "打开 Plenda清单以刷新", "当前内容已过期"}));
}

TEST_F(DayPlendaViewTest, DateLabelsOnlyOutsideTheDayList) {
  JSONValue snapshot = recentList(2);
  // This is a reference into the snapshot, so erasing the date changes the JSON that listEntry
  // decodes below.
  auto& recentTasks = *member(element(member(snapshot, "lists"), 0), "tasks").array();
  recentTasks[1].object()->erase("date");
  const auto recent = show(listEntry(snapshot, "recent"));
  // A dated task is followed by its day, a task without a date by a text saying so. In the day
  // list further down, the task title stands alone because the header already gives the date.
  EXPECT_EQ(texts(recent.root),
            (std::vector<std::string>{"Recent", "T0", "今天 周四", "T1", "没有日期"}));

  JSONValue today = sampleSnapshot();
  const auto dayList = show(listEntry(today));
  EXPECT_EQ(texts(dayList.root), (std::vector<std::string>{"Day Plenda", "01/15", "Buy milk"}));
}

TEST_F(DayPlendaViewTest, TwoTasksWithOneIdAreBothDrawn) {
  JSONValue snapshot = recentList(2);
  auto& tasks = *member(element(member(snapshot, "lists"), 0), "tasks").array();
  // Both rows now carry the id r0. A view that told its rows apart by id alone would lose one of
  // them.
  member(tasks[1], "id") = "r0";
  const auto layout = show(listEntry(snapshot, "recent"));
  EXPECT_EQ(rowCount(layout.root), 2u);
  textNode(layout.root, "T0");
  textNode(layout.root, "T1");
}

}  // namespace
