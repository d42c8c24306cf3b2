/*
 * Tests how an intent struct is wrapped as an ActionIntentType, which lists its parameters and
 * runs it from a JSON object. ProbeIntent is the intent under test: its perform copies its
 * parameter values into the global seen, and the tests read seen once the wrapped perform has
 * returned. That global outlives a single test, so a test that expects it to be empty has to reset
 * it first.
 */
#include "platform/intents/action_intent.h"

#include <gtest/gtest.h>

namespace {

using platform::foundation::JSONValue;
using platform::foundation::TaskContext;
using platform::intents::ActionIntentType;
using platform::intents::IntentParameter;
using platform::intents::IntentParameterError;
using platform::intents::IntentResult;

// What the last perform saw.
struct Seen {
  std::string name;
  bool flag = false;
  std::int64_t count = 0;
};
Seen seen;

struct ProbeIntent {
  static constexpr std::string_view name = "ProbeIntent";
  static constexpr std::string_view title = "探测";
  static constexpr bool isDiscoverable = false;
  static constexpr bool openAppWhenRun = false;

  IntentParameter<std::string> label{"label", "名称"};
  IntentParameter<bool> flag{"flag", "开关"};
  IntentParameter<std::int64_t> count{"count", "次数"};

  // Self is deduced as const or non-const, so one function yields references for reading or for
  // writing. The order of the tie is the order the description test expects.
  template <class Self>
  static auto parameters(Self& self) {
    return std::tie(self.label, self.flag, self.count);
  }

  IntentResult perform(const TaskContext& context) const {
    context.cancellation.checkCancellation();
    // Dereferencing an unset parameter throws std::logic_error, so seen changes only when all
    // three are set.
    seen = {*label, *flag, *count};
    return {};
  }
};

TEST(ActionIntent, DescribesItselfWithTitledParametersInDeclarationOrder) {
  const auto type = ActionIntentType::of<ProbeIntent>();
  const auto& description = type.description();
  EXPECT_EQ(description.name, "ProbeIntent");
  EXPECT_EQ(description.title, "探测");
  EXPECT_FALSE(description.isDiscoverable);
  EXPECT_FALSE(description.openAppWhenRun);
  ASSERT_EQ(description.parameters.size(), 3u);
  EXPECT_EQ(description.parameters[0].name, "label");
  EXPECT_EQ(description.parameters[0].title, "名称");
  EXPECT_EQ(description.parameters[0].type, "string");
  EXPECT_EQ(description.parameters[1].type, "boolean");
  EXPECT_EQ(description.parameters[2].type, "integer");
}

TEST(ActionIntent, PerformsWithTheGivenValues) {
  const auto type = ActionIntentType::of<ProbeIntent>();
  const auto parameters = JSONValue::parse(R"({"label":"a","flag":true,"count":3})");
  type.perform(*parameters, TaskContext{});
  EXPECT_EQ(seen.name, "a");
  EXPECT_TRUE(seen.flag);
  EXPECT_EQ(seen.count, 3);
}

TEST(ActionIntent, RefusesValuesThatDoNotFitBeforePerforming) {
  const auto type = ActionIntentType::of<ProbeIntent>();
  // When the previous test ran in the same process, seen still holds "a".
  seen = {};
  for (const char* text : {
           R"([])",                                             // not an object
           R"({"label":"a","flag":true})",                      // missing
           R"({"label":"a","flag":true,"count":null})",         // null holds nothing
           R"({"label":"a","flag":"true","count":1})",          // wrong type
           R"({"label":"a","flag":true,"count":1.5})",          // not an integer
           R"({"label":"a","flag":true,"count":1,"other":1})",  // no such parameter
       }) {
    const auto parameters = JSONValue::parse(text);
    // A text that failed to parse would show nothing about perform.
    ASSERT_TRUE(parameters) << text;
    EXPECT_THROW(type.perform(*parameters, TaskContext{}), IntentParameterError) << text;
  }
  // Five of the six texts carry the label "a", so a perform that ran after all would show here.
  EXPECT_EQ(seen.name, "");
}

TEST(ActionIntent, ParameterValuesLeaveOutWhatIsUnset) {
  ProbeIntent intent;
  intent.label.set("x");
  intent.count.set(7);
  // The unset flag has no key at all, rather than null or false.
  EXPECT_EQ(JSONValue(platform::intents::parameterValues(intent)), *JSONValue::parse(R"({"count":7,"label":"x"})"));
  EXPECT_THROW((void)*intent.flag, std::logic_error);
}

}  // namespace
