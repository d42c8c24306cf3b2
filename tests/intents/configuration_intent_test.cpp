/*
 * Tests configuration intents: structs of optional entity and enum values that are described,
 * encoded to JSON and decoded from it through a type-erased descriptor. The sample types feed all
 * of it: Span is mapped to raw strings by its AppEnumTraits, Tag is found through TagQuery, and
 * TwoTags joins both in its parameter list. Decoding an entity id goes through the query, so what
 * comes back is the query's form of the id and not the text that was sent.
 */
#include "platform/intents/configuration_intent.h"

#include <gtest/gtest.h>

#include <array>

namespace sample {

// The keyword double cannot name an enumerator, so twice stands for the raw value "double".
enum class Span { single, twice };

}  // namespace sample

template <>
struct platform::intents::AppEnumTraits<sample::Span> {
  static constexpr std::string_view typeDisplayName = "显示范围";
  static std::span<const AppEnumCase<sample::Span>> allCases() {
    // The returned span only points at this array, so it needs static storage to outlive the call.
    static constexpr std::array<AppEnumCase<sample::Span>, 2> kCases{{
        {sample::Span::single, "single", "单周"},
        {sample::Span::twice, "double", "双周"},
    }};
    return kCases;
  }
};

namespace sample {

// Tag and TagQuery name each other. The query's bodies therefore come after Tag is complete, since
// a vector or optional of Tag needs its full definition there.
struct Tag;
struct TagQuery {
  static constexpr std::string_view name = "TagQuery";
  using Entity = Tag;
  std::vector<Tag> entities(const std::vector<std::string>& ids) const;
  platform::intents::IntentItemCollection<Tag> suggestedEntities() const;
  std::optional<Tag> defaultResult() const;
};

struct Tag {
  static constexpr std::string_view typeDisplayName = "标签";
  using DefaultQuery = TagQuery;
  std::string id;
  platform::intents::DisplayRepresentation displayRepresentation() const { return {"#" + id, std::nullopt}; }
};

// Ids are resolved case-insensitively and come back in lower case.
inline std::vector<Tag> TagQuery::entities(const std::vector<std::string>& ids) const {
  std::vector<Tag> found;
  // Each id is copied, so lowering its case leaves the caller's list alone.
  for (auto id : ids) {
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be.
    for (auto& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Unknown ids are skipped, so the result can be shorter than the request; order and duplicates
    // are kept.
    if (id == "a" || id == "b") found.push_back({id});
  }
  return found;
}
inline platform::intents::IntentItemCollection<Tag> TagQuery::suggestedEntities() const {
  return platform::intents::IntentItemCollection<Tag>::list({{"a"}, {"b"}});
}
inline std::optional<Tag> TagQuery::defaultResult() const {
  return Tag{"a"};
}

struct TwoTags {
  static constexpr std::string_view name = "TwoTags";
  static constexpr std::string_view title = "两个标签";
  // These initial values are what the descriptor's initial() encodes in the test below.
  std::optional<Tag> first = Tag{"a"};
  std::optional<Tag> second;
  std::optional<Span> span = Span::twice;

  static const std::vector<platform::intents::ConfigurationParameter<TwoTags>>& parameters() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<platform::intents::ConfigurationParameter<TwoTags>> kParameters{
        platform::intents::entityParameter("first", "第一", &TwoTags::first),
        platform::intents::entityParameter("second", "第二", &TwoTags::second),
        platform::intents::enumParameter("span", "范围", std::optional(Span::single), &TwoTags::span),
    };
    return kParameters;
  }
};

}  // namespace sample

namespace {

using platform::foundation::JSONValue;
using namespace platform::intents;

TEST(AppEnum, RawValuesAreExact) {
  EXPECT_EQ(fromRawValue<sample::Span>("double"), sample::Span::twice);
  EXPECT_FALSE(fromRawValue<sample::Span>("Double"));
  EXPECT_FALSE(fromRawValue<sample::Span>("double "));
  EXPECT_FALSE(fromRawValue<sample::Span>(""));
  EXPECT_EQ(rawValue(sample::Span::single), "single");
  EXPECT_EQ(caseDisplayName(sample::Span::twice), "双周");
}

TEST(ConfigurationIntents, TravelAsJSONAndAreDescribedOnce) {
  const auto descriptor = describeConfigurationIntent<sample::TwoTags>();
  EXPECT_EQ(descriptor.name, "TwoTags");
  EXPECT_EQ(descriptor.title, "两个标签");
  ASSERT_EQ(descriptor.parameters.size(), 3u);
  EXPECT_EQ(*descriptor.parameters[1].dump(),
            "{\"name\":\"second\",\"query\":\"TagQuery\",\"title\":\"第二\",\"type\":\"entity\","
            "\"typeDisplayName\":\"标签\"}");
  ASSERT_EQ(descriptor.queries.size(), 1u);  // both parameters ask the same query
  EXPECT_TRUE(descriptor.query("TagQuery"));
  EXPECT_FALSE(descriptor.query("tagquery"));

  // The span comes from the member's own initial value, "double", not from the Span::single given
  // to enumParameter. The empty second has no key.
  EXPECT_EQ(*descriptor.encode(descriptor.initial()).dump(), "{\"first\":\"a\",\"span\":\"double\"}");
  // The missing first decodes to empty and does not fall back to its initial Tag "a".
  const auto decoded = descriptor.decode(JSONValue::Object{{"second", "B"}, {"span", "single"}});
  // The reference points into decoded, which must outlive it.
  const auto& intent = std::any_cast<const sample::TwoTags&>(decoded);
  EXPECT_FALSE(intent.first);
  EXPECT_EQ(intent.second->id, "b");  // as the query restored it
  EXPECT_EQ(intent.span, sample::Span::single);
  EXPECT_EQ(*descriptor.encode(decoded).dump(), "{\"second\":\"b\",\"span\":\"single\"}");
  // Refused in turn: an unknown raw value, an id that is no string, and a value that is no object.
  EXPECT_THROW(descriptor.decode(JSONValue::Object{{"span", "triple"}}), ConfigurationError);
  EXPECT_THROW(descriptor.decode(JSONValue::Object{{"first", true}}), ConfigurationError);
  EXPECT_THROW(descriptor.decode(JSONValue("first")), ConfigurationError);
}

TEST(EntityQueries, AreAskedWithoutKnowingTheirType) {
  const auto query = eraseEntityQuery<sample::TagQuery>();
  EXPECT_EQ(query.name, "TagQuery");
  EXPECT_EQ(query.typeDisplayName, "标签");
  // "z" is unknown and drops out; the other two keep the order asked for, b before a.
  const auto found = query.entities({"B", "z", "a"});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], (EntityDescription{"b", {"#b", std::nullopt}}));
  EXPECT_EQ(*collectionJSON(query.suggestedEntities()).dump(),
            "{\"sections\":[{\"entities\":[{\"id\":\"a\",\"title\":\"#a\"},{\"id\":\"b\",\"title\":\"#b\"}]}]}");
  EXPECT_EQ(*entityJSON(*query.defaultResult()).dump(), "{\"id\":\"a\",\"title\":\"#a\"}");
}

}  // namespace
