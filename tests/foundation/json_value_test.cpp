#include "platform/foundation/json_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using platform::foundation::JSONValue;

TEST(JSONValue, KeepsIntegersApartFromOtherNumbers) {
  const auto doc = JSONValue::parse(R"({"a":1,"b":1.0,"c":9223372036854775807,"d":9223372036854775808,"e":-1})");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->find("a")->integer(), 1);
  EXPECT_FALSE(doc->find("b")->integer());
  EXPECT_EQ(doc->find("b")->number(), 1.0);
  EXPECT_EQ(doc->find("c")->integer(), std::numeric_limits<std::int64_t>::max());
  EXPECT_FALSE(doc->find("d")->integer());
  EXPECT_EQ(doc->find("d")->number(), 9223372036854775808.0);
  EXPECT_EQ(doc->find("a")->number(), 1.0);
  EXPECT_EQ(doc->find("e")->integer(), -1);
}

TEST(JSONValue, ParsingIsStrict) {
  for (const std::string& bad : {std::string("{"), std::string("{\"a\":}"), std::string("[1,]"),
                                std::string("\"\xff\""), std::string("{} x"), std::string(""),
                                std::string(70, '[') + std::string(70, ']')}) {
    EXPECT_FALSE(JSONValue::parse(bad)) << bad;
  }
  EXPECT_TRUE(JSONValue::parse(std::string(60, '[') + std::string(60, ']')));
}

TEST(JSONValue, WritesCompactSortedText) {
  const JSONValue doc = JSONValue::Object{
      {"zeta", 1}, {"alpha", JSONValue::Array{true, nullptr, "x"}}, {"mid", 2.5}};
  EXPECT_EQ(doc.dump(), R"({"alpha":[true,null,"x"],"mid":2.5,"zeta":1})");
  EXPECT_EQ(JSONValue::parse(*doc.dump()), doc);
}

TEST(JSONValue, RefusesToWriteWhatJSONCannotCarry) {
  EXPECT_FALSE(JSONValue(JSONValue::Object{{"t", std::nan("")}}).dump());
  EXPECT_FALSE(JSONValue(JSONValue::Array{std::numeric_limits<double>::infinity()}).dump());
  EXPECT_FALSE(JSONValue(std::string("\xc3")).dump());
  EXPECT_EQ(JSONValue(std::string("a\0b", 3)).dump(), "\"a\\u0000b\"");
}

}  // namespace
