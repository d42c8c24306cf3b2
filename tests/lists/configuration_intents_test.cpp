/*
 * Checks how the two widget configuration intents start out, how they are written as JSON and how
 * they are read back. A default-built intent carries the values of a new widget, while
 * decodeConfiguration starts from nothing, so a missing parameter stays empty instead of taking
 * that default. Entities are stored as bare ids, and reading one back has to find its title again
 * or may yield nothing. The StoredConfigurations tests run in the ListsTest container because
 * restoring a category id needs a written snapshot to look it up in.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/lists/lists_fixture.h"
#include "widgets/lists/calendar_overview_configuration_intent.h"
#include "widgets/lists/calendar_view_entity.h"
#include "widgets/lists/day_plenda_configuration_intent.h"

namespace {

using platform::intents::ConfigurationError;
using platform::intents::decodeConfiguration;
using platform::intents::encodeConfiguration;
using platform::intents::ParameterSummary;
using namespace plenda;
using namespace plenda::testing;

// isValidID accepts both letter cases, so the search for A to F is what narrows the check to the
// lowercase form that generated ids have.
bool isLowercaseUUID(const std::string& id) {
  return CalendarViewEntity::isValidID(id) && id.find_first_of("ABCDEF") == std::string::npos;
}

TEST(DayPlendaConfigurationIntent, ANewWidgetShowsTheDaysListWithBothSwitchesOn) {
  const DayPlendaConfigurationIntent intent;
  EXPECT_EQ(intent.list, (WidgetListEntity{"day-plenda", "Day Plenda", std::nullopt}));
  EXPECT_FALSE(intent.category);
  EXPECT_FALSE(intent.selectedCategory);
  EXPECT_EQ(intent.showExpired, true);
  EXPECT_EQ(intent.showAddButton, true);
  // The two empty category parameters leave no key behind, not even one holding null.
  EXPECT_EQ(encodeConfiguration(intent),
            JSONValue(JSONValue::Object{{"list", "day-plenda"}, {"showAddButton", true}, {"showExpired", true}}));
}

TEST(DayPlendaConfigurationIntent, TheSummaryListsTheSwitchesThatMatterForTheList) {
  const auto summaryFor = [](std::optional<std::string> id) {
    DayPlendaConfigurationIntent intent;
    // A new intent already has a list, so the case without an id has to clear it explicitly.
    intent.list = id ? std::optional(WidgetListEntity{*id, "", std::nullopt}) : std::nullopt;
    return intent.parameterSummary();
  };
  const std::vector<std::string> addOnly{"showAddButton"};
  const std::vector<std::string> expiredAndAdd{"showExpired", "showAddButton"};
  EXPECT_EQ(summaryFor(std::nullopt), (ParameterSummary{"${list}", addOnly}));
  EXPECT_EQ(summaryFor("day-plenda"), (ParameterSummary{"${list}", addOnly}));
  EXPECT_EQ(summaryFor("category-list"),
            (ParameterSummary{"${list}", {"selectedCategory", "showExpired", "showAddButton"}}));
  EXPECT_EQ(summaryFor("recent"), (ParameterSummary{"${list}", expiredAndAdd}));
  EXPECT_EQ(summaryFor("category.work"), (ParameterSummary{"${list}", expiredAndAdd}));
  EXPECT_EQ(summaryFor("folder.home"), (ParameterSummary{"${list}", expiredAndAdd}));
}

class StoredConfigurations : public ListsTest {};

TEST_F(StoredConfigurations, AreReadWithEveryMissingParameterHoldingNothing) {
  write(sampleSnapshot());
  // A key holding null is read like a missing key. The missing showAddButton comes back empty, not
  // as the true that a new widget starts with.
  const auto intent = decodeConfiguration<DayPlendaConfigurationIntent>(JSONValue::Object{
      {"list", "category-list"}, {"selectedCategory", "category.work"}, {"showExpired", false}, {"category", nullptr}});
  EXPECT_EQ(intent.list->id, "category-list");
  EXPECT_EQ(intent.list->title, "分类清单");
  EXPECT_EQ(intent.selectedCategory, (WidgetCategoryEntity{"category.work", "Work", std::nullopt}));
  EXPECT_FALSE(intent.category);
  // Comparing the optional with false, instead of negating it, tells a stored false from an empty
  // value.
  EXPECT_EQ(intent.showExpired, false);
  EXPECT_FALSE(intent.showAddButton);

  const auto empty = decodeConfiguration<DayPlendaConfigurationIntent>(JSONValue::Object{});
  EXPECT_FALSE(empty.list);
  EXPECT_FALSE(empty.showExpired);
  EXPECT_FALSE(empty.showAddButton);

  // Stored ids are restored through the picker: a vanished category of the
  // stored form must be chosen again, any other vanished id holds nothing.
  const std::string stale = "category." + std::string(64, 'e');
  // With 64 characters after the prefix, the list id has the stored form: it is kept and gets a
  // title that asks for a new choice. The short category id does not have that form, so its
  // parameter ends up empty.
  const auto restored = decodeConfiguration<DayPlendaConfigurationIntent>(
      JSONValue::Object{{"list", stale}, {"category", "category.nowhere"}});
  EXPECT_EQ(restored.list, (WidgetListEntity{stale, "请重新选择分类", std::nullopt}));
  EXPECT_FALSE(restored.category);
}

TEST_F(StoredConfigurations, RefuseWhatNoParameterCanHold) {
  // In turn: a root that is not an object, an unknown key, a number where an id belongs, a switch
  // given as text, and an entity given as an object in place of its id. These must throw, unlike
  // an id that merely cannot be found.
  const JSONValue bad[] = {
      JSONValue::Array{},
      JSONValue::Object{{"lists", "recent"}},
      JSONValue::Object{{"list", 3}},
      JSONValue::Object{{"showExpired", "false"}},
      JSONValue::Object{{"selectedCategory", JSONValue::Object{{"id", "category.work"}}}},
  };
  for (const auto& json : bad) {
    EXPECT_THROW(decodeConfiguration<DayPlendaConfigurationIntent>(json), ConfigurationError) << dumpJSON(json);
  }
}

TEST(CalendarViewEntity, ValidIDsAreCanonicalUUIDTexts) {
  const std::string lower = "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab";
  const std::string upper = "4F9A1C2E-0B7D-4E11-9C3A-5D6E7F8091AB";
  EXPECT_TRUE(CalendarViewEntity::isValidID(lower));
  EXPECT_TRUE(CalendarViewEntity::isValidID(upper));
  EXPECT_TRUE(CalendarViewEntity::isValidID("4f9a1c2e-0B7D-4e11-9c3a-5d6e7f8091ab"));
  // Among these are an id without hyphens, one in braces, one a character short and one a
  // character long. The last three have the right length of 36, so they fail on their content: a
  // letter past f, a hyphen one place late, and a leading space.
  for (const std::string& bad : std::vector<std::string>{
           "4f9a1c2e0b7d4e119c3a5d6e7f8091ab", "{" + lower + "}", lower.substr(1), lower + "0", std::string(""),
           "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ag", "4f9a1c2e-0b7d-4e11-9c3a5-d6e7f8091ab", " " + lower.substr(1)}) {
    EXPECT_FALSE(CalendarViewEntity::isValidID(bad)) << bad;
  }
  EXPECT_FALSE(CalendarViewEntity::isValidID(std::nullopt));
  EXPECT_EQ(CalendarViewEntity{lower}.displayRepresentation().title, "独立日历");
}

TEST(CalendarViewQuery, KeepsValidStoredIdsAndOffersFreshOnes) {
  const std::string upper = "4F9A1C2E-0B7D-4E11-9C3A-5D6E7F8091AB";
  const CalendarViewQuery query;
  // Ids that are not UUIDs are dropped without an error, and a kept id is returned in its stored
  // case, not lowered.
  const auto kept = query.entities({"nope", upper, ""});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].id, upper);

  std::set<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    const auto suggested = query.suggestedEntities();
    ASSERT_EQ(suggested.sections.size(), 1u);
    ASSERT_EQ(suggested.sections[0].items.size(), 1u);
    seen.insert(suggested.sections[0].items[0].id);
    seen.insert(query.defaultResult()->id);
  }
  // Three rounds add two ids each. The set swallows repeats, so a size of 6 proves that neither
  // call ever handed out an id twice.
  EXPECT_EQ(seen.size(), 6u);
  for (const auto& id : seen) EXPECT_TRUE(isLowercaseUUID(id)) << id;
}

TEST(CalendarOverviewConfigurationIntent, EachNewWidgetGetsItsOwnHiddenIdentity) {
  const CalendarOverviewConfigurationIntent first;
  const CalendarOverviewConfigurationIntent second;
  ASSERT_TRUE(first.view && second.view);
  EXPECT_TRUE(isLowercaseUUID(first.view->id));
  EXPECT_NE(first.view->id, second.view->id);
  EXPECT_EQ(first.parameterSummary(), (ParameterSummary{"事件 + 日历", {}}));

  const std::string upper = "4F9A1C2E-0B7D-4E11-9C3A-5D6E7F8091AB";
  // A stored id must survive unchanged, or the widget would lose its identity. An unusable or
  // missing one leaves the view empty: decoding neither throws nor makes up a fresh id, as
  // building a new intent does.
  EXPECT_EQ(decodeConfiguration<CalendarOverviewConfigurationIntent>(JSONValue::Object{{"view", upper}}).view->id,
            upper);
  EXPECT_FALSE(decodeConfiguration<CalendarOverviewConfigurationIntent>(JSONValue::Object{{"view", "x"}}).view);
  EXPECT_FALSE(decodeConfiguration<CalendarOverviewConfigurationIntent>(JSONValue::Object{}).view);
}

}  // namespace
