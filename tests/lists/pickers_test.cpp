/*
 * Checks how stored widget choices turn back into list and category entities, and how a whole
 * configuration then settles on one list id. Most tests build a snapshot in memory, pass it to
 * static query functions and compare the results by id and order. The fixture-based test writes a
 * snapshot to the container instead and calls the instance methods, which take no snapshot
 * argument and read the current one themselves. The last test runs configurations through
 * effectiveListID(), where lists, categories and folders meet, and follows the result into an
 * entry's state.
 */
#include <gtest/gtest.h>

#include "tests/lists/lists_fixture.h"
#include "widgets/lists/day_plenda_provider.h"
#include "widgets/lists/widget_category_query.h"
#include "widgets/lists/widget_list_query.h"

namespace {

using namespace plenda;
using namespace plenda::testing;

// Together with the prefixes below this makes the stored form of an id: the prefix followed by 64
// lowercase hex digits. No option in pickerSnapshot() carries this one, so it can only be
// recognised by its shape.
const std::string kHex(64, 'c');
const std::string kCategoryA = "category." + std::string(64, 'a');
const std::string kStoredCategory = "category." + kHex;
const std::string kStoredFolder = "folder.category." + kHex;

// Takes the option by value and returns it, so calls can be nested inside an array literal. It
// sets both group fields, because an option with only one of them has no group title.
JSONValue inFolder(JSONValue option, const std::string& folder, const std::string& folderTitle) {
  member(option, "groupID") = folder;
  member(option, "groupTitle") = folderTitle;
  return option;
}

// Category A (top level), folder F with B and C, category D (top level),
// folder G (empty), and E inside a folder the options no longer hold.
SharedSnapshot pickerSnapshot() {
  // The order of the array matters: B and C stand between A and D, which splits the top-level
  // categories into two runs. E names a group for which there is no folder option, and smart.today
  // has a kind that neither query returns.
  auto json = sampleSnapshot();
  member(json, "listOptions") = JSONValue::Array{
      option(kCategoryA, "A", "category"),
      option("folder.f", "F", "folder"),
      inFolder(option("category.b", "B", "category"), "folder.f", "F"),
      inFolder(option("category.c", "C", "category"), "folder.f", "F"),
      option("category.d", "D", "category"),
      option("folder.g", "G", "folder"),
      inFolder(option("category.e", "E", "category"), "folder.gone", "Gone"),
      option("smart.today", "Today", "smart"),
  };
  return shareSnapshot(decodeSnapshot(json));
}

// Keeps order and duplicates, so comparing the result checks the sequence as well as the
// membership.
std::vector<std::string> idsOf(const auto& entities) {
  std::vector<std::string> ids;
  for (const auto& entity : entities) ids.push_back(entity.id);
  return ids;
}

TEST(WidgetCategoryQuery, SuggestionsAreSectionedWhereTheirRunsEnd) {
  // Walking the options gives A, then B and C, then D, hence three sections, with the top-level
  // title used twice. Folder G has no categories and gets no section. E is left out because its
  // folder is not offered.
  const auto suggested = WidgetCategoryQuery::suggestedEntities(pickerSnapshot());
  ASSERT_EQ(suggested.sections.size(), 3u);
  EXPECT_EQ(suggested.sections[0].title, "分类");
  EXPECT_EQ(idsOf(suggested.sections[0].items), std::vector<std::string>{kCategoryA});
  EXPECT_EQ(suggested.sections[1].title, "F");
  EXPECT_EQ(idsOf(suggested.sections[1].items), (std::vector<std::string>{"category.b", "category.c"}));
  EXPECT_EQ(suggested.sections[1].items[0].groupTitle, "F");
  EXPECT_EQ(suggested.sections[2].title, "分类");
  EXPECT_EQ(idsOf(suggested.sections[2].items), std::vector<std::string>{"category.d"});
  EXPECT_FALSE(suggested.sections[2].items[0].groupTitle);
  EXPECT_FALSE(suggested.promptLabel);

  // A null snapshot gives an empty suggestion rather than a failure.
  EXPECT_TRUE(WidgetCategoryQuery::suggestedEntities(nullptr).sections.empty());
}

TEST(WidgetCategoryQuery, StoredIdsResolveByOptionOrAsAChoiceToMakeAgain) {
  const auto snapshot = pickerSnapshot();
  // Eight ids go in and three come back, in the order asked for. Folder ids are not categories,
  // even in stored form, and "recent" and smart.today are dropped too. The id with uppercase
  // digits fails because the stored form is matched with case.
  const auto found =
      WidgetCategoryQuery::entities({"category.e", kStoredCategory, "folder.f", kStoredFolder,
                                     "category." + std::string(64, 'C'), "recent", "smart.today", "category.b"},
                                    snapshot);
  ASSERT_EQ(idsOf(found), (std::vector<std::string>{"category.e", kStoredCategory, "category.b"}));
  EXPECT_EQ(found[0].title, "E");  // its folder is gone, but the option still names it
  EXPECT_EQ(found[0].groupTitle, "Gone");
  // The stored id is kept, but its title asks the user to choose again, as no option can supply a
  // name.
  EXPECT_EQ(found[1].title, "请重新选择分类");
  EXPECT_FALSE(found[1].groupTitle);

  // Without a snapshot only the stored form is recognised.
  EXPECT_EQ(idsOf(WidgetCategoryQuery::entities({"category.b", kStoredCategory}, nullptr)),
            std::vector<std::string>{kStoredCategory});
}

TEST(WidgetCategoryQuery, TheDefaultIsTheUncategorisedCategoryElseTheFirst) {
  auto json = sampleSnapshot();
  member(json, "listOptions") = JSONValue::Array{
      option("folder.x", "X", "folder"), option("category.x", "X", "category"), option("category.y", "Y", "category")};
  // Nothing is flagged yet, so the first category wins. The folder ahead of it is skipped.
  EXPECT_EQ(WidgetCategoryQuery::unclassified(shareSnapshot(decodeSnapshot(json)))->id,
            "category.x");
  // Index 2 is category.y. The flag outranks the position, so the later category now becomes the
  // default.
  member(element(member(json, "listOptions"), 2), "isUncategorized") = true;
  EXPECT_EQ(WidgetCategoryQuery::unclassified(shareSnapshot(decodeSnapshot(json)))->id,
            "category.y");
  // With folders alone there is no category to fall back on, and the result is empty.
  member(json, "listOptions") = JSONValue::Array{option("folder.x", "X", "folder")};
  EXPECT_FALSE(WidgetCategoryQuery::unclassified(shareSnapshot(decodeSnapshot(json))));
  EXPECT_FALSE(WidgetCategoryQuery::unclassified(nullptr));
}

TEST(WidgetListQuery, StoredIdsResolveToFixedListsOptionsOrChoicesToMakeAgain) {
  const auto snapshot = pickerSnapshot();
  // Ten ids go in and seven come back. folder.gone is dropped although E names it as its group,
  // because only an option of its own makes a folder known. The uppercase prefix is not accepted
  // either.
  const auto found =
      WidgetListQuery::entities({"recent", "folder.f", "category.b", kStoredFolder, kStoredCategory, "folder.gone",
                                 "smart.today", "day-plenda", "category-list", "CATEGORY." + kHex},
                                snapshot);
  ASSERT_EQ(idsOf(found), (std::vector<std::string>{"recent", "folder.f", "category.b", kStoredFolder, kStoredCategory,
                                                    "day-plenda", "category-list"}));
  EXPECT_EQ(found[0].title, "最近待办");
  // A folder is not a final choice: its title asks for a category, and its own name moves to the
  // group title.
  EXPECT_EQ(found[1].title, "请重新选择分类");
  EXPECT_EQ(found[1].groupTitle, "F");
  EXPECT_EQ(found[2].title, "B");
  EXPECT_EQ(found[2].groupTitle, "F");
  EXPECT_EQ(found[3].title, "请重新选择分类");
  EXPECT_FALSE(found[3].groupTitle);
  EXPECT_EQ(found[5].title, "Day Plenda");
  EXPECT_EQ(found[6].title, "分类清单");

  // The fixed lists resolve without a snapshot, in the order requested. folder.f needs an option,
  // so it is dropped.
  EXPECT_EQ(idsOf(WidgetListQuery::entities({"day-plenda", "recent", "category-list", "folder.f"},
                                            nullptr)),
            (std::vector<std::string>{"day-plenda", "recent", "category-list"}));
}

TEST(WidgetListQuery, AGroupTitleNeedsBothGroupFields) {
  // The first option has a group id with an empty title, the second a title without an id. An
  // empty title therefore counts as missing.
  auto withEmptyTitle = option("category.z", "Z", "category");
  member(withEmptyTitle, "groupID") = "folder.f";
  member(withEmptyTitle, "groupTitle") = "";
  auto withoutGroup = option("category.z", "Z", "category");
  member(withoutGroup, "groupTitle") = "F";
  for (const auto& json : {withEmptyTitle, withoutGroup}) {
    auto snapshotJSON = sampleSnapshot();
    member(snapshotJSON, "listOptions") = JSONValue::Array{json};
    // The copy is needed: the decoded snapshot is a temporary that ends with this statement, so a
    // reference into it would dangle.
    const auto option = decodeSnapshot(snapshotJSON).listOptions->front();
    EXPECT_FALSE(WidgetListQuery::entity(option).groupTitle);
    EXPECT_FALSE(WidgetCategoryQuery::entity(option).groupTitle);
  }
}

TEST(WidgetListQuery, ChildOptionsOfAFolder) {
  const auto snapshot = pickerSnapshot();
  const auto ids = [&](const std::optional<std::string>& folder) {
    std::vector<std::string> found;
    for (const auto& child : WidgetListQuery::childOptions(snapshot, folder)) found.push_back(child.id);
    return found;
  };
  EXPECT_EQ(ids("folder.f"), (std::vector<std::string>{"category.b", "category.c"}));
  // This folder is offered but has no children, unlike folder.gone below, which has a child but is
  // not offered.
  EXPECT_TRUE(ids("folder.g").empty());
  EXPECT_TRUE(ids("folder.gone").empty());  // the options do not offer that folder
  EXPECT_TRUE(ids("category.b").empty());
  EXPECT_TRUE(ids(std::nullopt).empty());
  EXPECT_TRUE(WidgetListQuery::childOptions(nullptr, "folder.f").empty());
}

class PickerQueries : public ListsTest {};

TEST_F(PickerQueries, ReadTheReadySnapshotOnEveryCall) {
  auto json = sampleSnapshot();
  member(json, "listOptions") = JSONValue::Array{option("category.x", "X", "category")};
  write(json);
  EXPECT_EQ(idsOf(WidgetListQuery{}.entities({"category.x"})), std::vector<std::string>{"category.x"});
  EXPECT_EQ(WidgetCategoryQuery{}.defaultResult()->id, "category.x");
  EXPECT_EQ(WidgetCategoryQuery{}.suggestedEntities().sections.size(), 1u);

  // A snapshot that is no longer valid counts as none.
  member(json, "validUntil") = kNowMs;
  // The limit is exclusive: a snapshot whose validity ends exactly at kNowMs is already unusable.
  write(json);
  EXPECT_TRUE(WidgetListQuery{}.entities({"category.x"}).empty());
  EXPECT_FALSE(WidgetCategoryQuery{}.defaultResult());
  EXPECT_TRUE(WidgetCategoryQuery{}.suggestedEntities().sections.empty());
  // The fixed lists need no snapshot.
  const auto suggested = WidgetListQuery{}.suggestedEntities();
  ASSERT_EQ(suggested.sections.size(), 1u);
  EXPECT_FALSE(suggested.sections[0].title);
  EXPECT_EQ(idsOf(suggested.sections[0].items), (std::vector<std::string>{"day-plenda", "recent", "category-list"}));
  EXPECT_EQ(WidgetListQuery{}.defaultResult(), (WidgetListEntity{"day-plenda", "Day Plenda", std::nullopt}));
}

TEST(EffectiveListID, ResolvesCategoryChoicesAndFolders) {
  ScopedEnvironment environment;
  environment.set("TZ", "Asia/Shanghai");
  const auto snapshot = pickerSnapshot();
  // The title stays empty because these cases turn on the id alone.
  const auto list = [](const std::string& id) { return WidgetListEntity{id, "", std::nullopt}; };
  struct Case {
    std::optional<WidgetListEntity> list;
    std::optional<WidgetListEntity> category;
    std::optional<WidgetCategoryEntity> selectedCategory;
    SharedSnapshot snapshot;
    std::string expected;
  };
  // An unset list becomes day-plenda. "category-list" takes the selected category, then the
  // snapshot's default, which is A here since none is flagged. A folder gives way to the chosen
  // category only if the snapshot places that category inside it: C is in F, D is not. Without a
  // snapshot that cannot be established, so the folder id stays.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, snapshot, "day-plenda"},
      {list("recent"), list("category.b"), std::nullopt, snapshot, "recent"},
      {list("category.d"), std::nullopt, std::nullopt, snapshot, "category.d"},
      {list("category-list"), std::nullopt, WidgetCategoryEntity{"category.c", "C", std::nullopt},
       snapshot, "category.c"},
      {list("category-list"), std::nullopt, std::nullopt, snapshot, kCategoryA},  // first category
      {list("category-list"), std::nullopt, std::nullopt, nullptr, "category-list"},
      {list("folder.f"), list("category.c"), std::nullopt, snapshot, "category.c"},
      {list("folder.f"), list("category.d"), std::nullopt, snapshot,
       "folder.f"},  // not inside that folder
      {list("folder.f"), std::nullopt, std::nullopt, snapshot, "folder.f"},
      {list("folder.f"), list("category.c"), std::nullopt, nullptr, "folder.f"},
  };
  for (const auto& c : cases) {
    DayPlendaConfigurationIntent configuration;
    configuration.list = c.list;
    configuration.category = c.category;
    configuration.selectedCategory = c.selectedCategory;
    EXPECT_EQ(effectiveListID(configuration, c.snapshot), c.expected);
  }
  // A folder id that survives resolution has no to-dos of its own to show, so the entry asks for a
  // selection.
  DayPlendaConfigurationIntent folder;
  folder.list = list("folder.f");
  PlendaEntry entry;
  entry.date = kNow;
  entry.snapshot = snapshot;
  entry.selectedListId = effectiveListID(folder, snapshot);
  EXPECT_EQ(entry.state(), ContentState::needsSelection);
}

}  // namespace
