/*
 * Feeds JSON text to JSONValue::parse and checks what comes back: whether a document results,
 * which accessor answers for each value, and what dump writes. Accepted text is read through find,
 * array, object, string, integer and number; refused text is recognised by a result that tests
 * false. Cases that go on to dereference a document assert first where a failed parse would
 * otherwise end the run. The helper nested builds input that sits exactly at, or one past, the
 * depth limit.
 */
#include "platform/foundation/json_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/foundation/json_document.h"

namespace {

using platform::foundation::JSONValue;

TEST(JSONValue, KeepsIntegersApartFromOtherNumbers) {
  // "c" is 2^63 - 1, the largest 64-bit signed integer, and "d" is one more, so the pair straddles
  // the point where integer() stops answering. 2^63 is a power of two, so a double holds "d"
  // exactly and the comparison below can be strict.
  const auto doc = JSONValue::parse(R"({"a":1,"b":1.0,"c":9223372036854775807,"d":9223372036854775808,"e":-1})");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->find("a")->integer(), 1);
  // The spelling decides, not the value: 1.0 equals 1 but has a fraction part, so it is a number
  // only. The reverse does not hold, as "a" answers to both accessors.
  EXPECT_FALSE(doc->find("b")->integer());
  EXPECT_EQ(doc->find("b")->number(), 1.0);
  EXPECT_EQ(doc->find("c")->integer(), std::numeric_limits<std::int64_t>::max());
  EXPECT_FALSE(doc->find("d")->integer());
  EXPECT_EQ(doc->find("d")->number(), 9223372036854775808.0);
  EXPECT_EQ(doc->find("a")->number(), 1.0);
  EXPECT_EQ(doc->find("e")->integer(), -1);
}

// `levels` arrays, one inside the other.
std::string nested(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

TEST(JSONValue, ParsingIsStrict) {
  // Each text breaks a different rule: an unclosed object, a missing value, a trailing comma, a
  // byte that UTF-8 never uses, text after the document, no document at all, and one level too
  // many.
  for (const std::string& bad :
       {std::string("{"), std::string("{\"a\":}"), std::string("[1,]"), std::string("\"\xff\""),
        std::string("{} x"), std::string(""), nested(platform::foundation::kMaxJSONDepth + 1)}) {
    EXPECT_FALSE(JSONValue::parse(bad)) << bad;
  }
  // The limit is inclusive: exactly kMaxJSONDepth arrays still parse.
  EXPECT_TRUE(JSONValue::parse(nested(platform::foundation::kMaxJSONDepth)));
}

// Strings and keys are read in blocks of bytes: an escape, or the closing
// quote, reads the same wherever it falls in a block, and a raw control
// character is refused there too.
TEST(JSONValue, StringsAndKeysReadTheSameWhereverTheirEscapesFall) {
  // Lengths cluster just below, at and above 16 and 32, where an error at the edge of a block
  // would show. Zero makes the plain key empty, which must be found like any other.
  for (std::size_t length : {0, 1, 14, 15, 16, 17, 31, 32, 33, 47}) {
    const std::string plain(length, 'k');
    // Running up to and including length also puts the escape right before the closing quote, and
    // gives length 0 its one round.
    for (std::size_t at = 0; at <= length; ++at) {
      for (const auto& [escape, meaning] : {std::pair<std::string, std::string>{"\\\"", "\""},
                                            {"\\\\", "\\"},
                                            {"\\u00e9", "\xc3\xa9"}}) {
        const std::string written = plain.substr(0, at) + escape + plain.substr(at);
        const std::string read = plain.substr(0, at) + meaning + plain.substr(at);
        // The escaped string serves as key and as value, and a plain member follows it to show
        // that reading resumes at the right byte. The two keys cannot collide, since the first is
        // longer by the decoded character.
        const auto doc = JSONValue::parse("{\"" + written + "\":\"" + written + "\",\"" + plain +
                                          "\":\"" + plain + "\"}");
        ASSERT_TRUE(doc) << written;
        ASSERT_TRUE(doc->find(read)) << written;
        EXPECT_EQ(*doc->find(read)->string(), read);
        ASSERT_TRUE(doc->find(plain)) << written;
        EXPECT_EQ(*doc->find(plain)->string(), plain);
      }
      EXPECT_FALSE(
          JSONValue::parse("[\"" + plain.substr(0, at) + "\x01" + plain.substr(at) + "\"]"))
          << at;
    }
  }
}

// JSON allows whole numbers of any width; they read as numbers, with the same
// depth limit and the same reading of every other number as anywhere else.
TEST(JSONValue, WideWholeNumbersAreNumbersAndChangeNoOtherRule) {
  // Wide digits inside "text" must stay text, even next to escaped quotes. "backslash" ends in an
  // escaped backslash directly before its closing quote; taking that quote for an escaped one
  // would run the string on into "after".
  const auto doc = JSONValue::parse(
      R"({"wide":123456789012345678901234567890,"below":-9223372036854775809,"max":9223372036854775807,)"
      R"("text":"123456789012345678901234567890 \"-99999999999999999999\"","list":[18446744073709551616,1.5],)"
      R"("backslash":"a\\","after":-123456789012345678901234567890})");
  ASSERT_TRUE(doc);
  EXPECT_FALSE(doc->find("wide")->integer());
  EXPECT_EQ(doc->find("wide")->number(), 123456789012345678901234567890.0);
  EXPECT_EQ(doc->find("below")->number(), -9223372036854775809.0);
  EXPECT_EQ(doc->find("max")->integer(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(*doc->find("text")->string(),
            "123456789012345678901234567890 \"-99999999999999999999\"");
  EXPECT_EQ(doc->find("list")->array()->at(0).number(), 18446744073709551616.0);
  EXPECT_EQ(doc->find("list")->array()->at(1).number(), 1.5);
  EXPECT_EQ(*doc->find("backslash")->string(), "a\\");
  EXPECT_EQ(doc->find("after")->number(), -123456789012345678901234567890.0);

  const std::string wide = "123456789012345678901234567890";
  const std::string depth = nested(platform::foundation::kMaxJSONDepth);
  // A wide number leads each text but the one with a 0 put before it, so that its presence cannot
  // relax another check. In the first, the outer array adds a level to a nest already at the
  // limit, making kMaxJSONDepth + 1.
  for (const std::string& bad :
       {"[" + wide + "," + depth + "]", "[" + wide + ",1e400]", "[" + wide + ",01]",
        "[" + wide + "x]", "[0" + wide + "]", "[" + wide + "]]"}) {
    EXPECT_FALSE(JSONValue::parse(bad)) << bad.substr(0, 80);
  }
  // One outer array plus kMaxJSONDepth - 1 inner ones comes to the limit exactly, so this parses.
  EXPECT_TRUE(
      JSONValue::parse("[" + wide + "," + nested(platform::foundation::kMaxJSONDepth - 1) + "]"));
}

// Numbers are read from their own text, exactly: long fractions, magnitudes
// beyond a double's range and the sign of zero.
TEST(JSONValue, NumbersReadAsTheirTextSays) {
  const struct {
    const char* text;
    double number;
  } numbers[] = {
      {"0.1234567890123456789012", 0.12345678901234568},
      {"0.018446744073709551616", 0.018446744073709551616},
      {"4.9e-324", 4.9e-324},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"101e-9223372036854775809400", 0.0},
      {"-0.0", -0.0},
      {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const auto& c : numbers) {
    for (const std::string& text : {std::string(c.text), "[" + std::string(c.text) + "]"}) {
      const auto doc = JSONValue::parse(text);
      ASSERT_TRUE(doc) << text;
      // array() tests false for a bare number, so the document itself is the value; otherwise the
      // value is the array's only element.
      const auto& value = doc->array() ? doc->array()->front() : *doc;
      EXPECT_FALSE(value.integer()) << text;
      EXPECT_EQ(value.number(), c.number) << text;
      // -0.0 == 0.0 holds, so the comparison above cannot tell the zeros apart; only the sign bit
      // can.
      EXPECT_EQ(std::signbit(*value.number()), std::signbit(c.number)) << text;
    }
  }
  // Without a fraction or exponent "-0" is an integer, and integers have no negative zero; "-0.0"
  // above keeps its sign as a number.
  EXPECT_EQ(JSONValue::parse("-0")->integer(), 0);
  // 1.7976931348623159e308 lies just past the largest double, whose text ends in 7e308 and is
  // accepted above. The exponent of 101e9223372036854775809400 does not itself fit 64 bits, yet
  // must count as too large rather than wrap round.
  for (const char* bad : {"1e400", "-1e400", "1.7976931348623159e308", "101e9223372036854775809400",
                          "1.", ".5", "+1", "01", "-", "1e", "0x10", "Infinity", "NaN"}) {
    EXPECT_FALSE(JSONValue::parse(bad)) << bad;
    EXPECT_FALSE(JSONValue::parse("[" + std::string(bad) + "]")) << bad;
  }
}

// A reader that can take a number too large for a double as a value it
// cannot use asks for it as an infinity; every other rule stays, and such a
// document is never written back.
TEST(JSONValue, NumbersBeyondRangeReadAsInfinitiesWhenAskedFor) {
  using Beyond = JSONValue::NumbersBeyondRange;
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    const char* text;
    double number;
  } numbers[] = {
      {"1e400", infinity},
      {"-1e400", -infinity},
      {"1.7976931348623159e308", infinity},
      {"101e9223372036854775809400", infinity},
      {"-123456789e99999999999999999999", -infinity},
      {"1e-400", 0.0},
      {"1.5", 1.5},
  };
  for (const auto& c : numbers) {
    for (const std::string& text : {std::string(c.text), "[" + std::string(c.text) + "]",
                                    "{\"n\":" + std::string(c.text) + "}"}) {
      const auto doc = JSONValue::parse(text, Beyond::infinite);
      ASSERT_TRUE(doc) << text;
      const auto& value = doc->array()    ? doc->array()->front()
                          : doc->object() ? *doc->find("n")
                                          : *doc;
      EXPECT_EQ(value.type(), JSONValue::Type::number) << text;
      EXPECT_FALSE(value.integer()) << text;
      EXPECT_EQ(value.number(), c.number) << text;
      // Only the infinities make dump refuse; 1e-400 has become a plain 0.0 and can be written.
      EXPECT_EQ(doc->dump().has_value(), std::isfinite(c.number)) << text;
    }
  }
  EXPECT_EQ(JSONValue::parse("[1e400,7]", Beyond::infinite)->array()->at(1).integer(), 7);
  // Asking for infinities lifts the range limit alone. The word Infinity is still not JSON, and a
  // number out of range does not excuse a stray x, a trailing comma or an unclosed object.
  for (const char* bad : {"1e", "01", "-", "1e400x", "[1e400,]", "Infinity", "{\"a\":1e400"}) {
    EXPECT_FALSE(JSONValue::parse(bad, Beyond::infinite)) << bad;
  }
}

TEST(JSONValue, AnyValueMayStandAlone) {
  EXPECT_EQ(JSONValue::parse("1")->integer(), 1);
  EXPECT_EQ(*JSONValue::parse(" \"x\" ")->string(), "x");
  EXPECT_EQ(JSONValue::parse("true")->boolean(), true);
  EXPECT_TRUE(JSONValue::parse("null")->isNull());
  EXPECT_TRUE(JSONValue::parse("{}")->object());
  for (const char* bad : {"1 2", "\"a\"]", "1,2", "]", "nul", "tru", "\"\\q\""}) {
    EXPECT_FALSE(JSONValue::parse(bad)) << bad;
  }
}

TEST(JSONValue, WritesCompactSortedText) {
  // The keys are given out of order on purpose: zeta, alpha, mid must come out as alpha, mid,
  // zeta, with no spaces between.
  const JSONValue doc = JSONValue::Object{
      {"zeta", 1}, {"alpha", JSONValue::Array{true, nullptr, "x"}}, {"mid", 2.5}};
  EXPECT_EQ(doc.dump(), R"({"alpha":[true,null,"x"],"mid":2.5,"zeta":1})");
  EXPECT_EQ(JSONValue::parse(*doc.dump()), doc);
}

TEST(JSONValue, RefusesToWriteWhatJSONCannotCarry) {
  EXPECT_FALSE(JSONValue(JSONValue::Object{{"t", std::nan("")}}).dump());
  EXPECT_FALSE(JSONValue(JSONValue::Array{std::numeric_limits<double>::infinity()}).dump());
  // 0xC3 opens a two-byte UTF-8 sequence that never gets its second byte, so the string is not
  // valid text.
  EXPECT_FALSE(JSONValue(std::string("\xc3")).dump());
  // The explicit length of 3 keeps the NUL and the b; built from the bare literal, the string
  // would end after "a".
  EXPECT_EQ(JSONValue(std::string("a\0b", 3)).dump(), "\"a\\u0000b\"");
}

}  // namespace
