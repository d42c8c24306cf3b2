#include "platform/widgetd/control_reply.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::foundation::JSONValue;
using platform::widgetd::ControlReply;

// The items of a list one by one, counting how many were asked for.
ControlReply::Items itemsOf(std::vector<JSONValue> items, int* asked = nullptr) {
  return [items = std::move(items), next = std::size_t{0}, asked]() mutable {
    if (asked != nullptr) ++*asked;
    return next < items.size() ? std::optional<JSONValue>(items[next++]) : std::nullopt;
  };
}

// Everything the pieces give, up to the first nothing.
std::string joined(const ControlReply::Pieces& pieces) {
  std::string text;
  while (auto piece = pieces()) text += *piece;
  return text;
}

// A listing made as it goes out is the very line the same answer makes
// whole, wherever the list falls among the answer's members, for an answer
// and for a failure that carries one.
TEST(ControlReply, AListingMadeInPiecesIsTheLineMadeWhole) {
  const std::vector<JSONValue> widgets{
      JSONValue::Object{{"id", "w1"}, {"configuration", JSONValue::Object{{"city", "上海"}}}},
      JSONValue::Object{{"id", "w2"}, {"configuration", nullptr}},
      JSONValue::Object{{"id", "w3"}, {"text", "\"quoted\"\n"}}};
  const struct {
    JSONValue::Object answer;
    std::string key;
    std::size_t items;
    int status;
    std::string error;
  } cases[] = {
      {{}, "reloaded", 0, 0, {}},
      {{}, "reloaded", 3, 0, {}},
      {{{"page", "/state/pictures/index.html"}}, "widgets", 1, 0, {}},
      {{{"page", "/p"}}, "widgets", 3, 0, {}},
      {{{"zone", 1}, {"after", JSONValue::Array{1, 2}}}, "middle", 2, 0, {}},
      {{}, "reloaded", 3, 1, "could not redraw w2: \"timeline\" failed"},
      {{{"page", "/p"}}, "a", 0, 1, "none"},
  };
  for (const auto& test : cases) {
    const std::vector<JSONValue> listed(widgets.begin(),
                                        widgets.begin() + static_cast<std::ptrdiff_t>(test.items));
    SCOPED_TRACE(test.key + " of " + std::to_string(test.items));
    auto withList = test.answer;
    withList[test.key] = JSONValue::Array(listed);
    std::string expected;
    {
      ControlReply reply([&expected](std::string line) { expected = std::move(line); });
      if (test.status == 0) {
        reply.answer(withList);
      } else {
        reply.fail(test.status, test.error, withList);
      }
    }
    std::string whole;
    ControlReply([&whole](std::string line) { whole = std::move(line); })
        .answerListing(test.answer, test.key, itemsOf(listed), test.status, test.error);
    EXPECT_EQ(whole, expected);

    ControlReply::Pieces pieces;
    bool sentWhole = false;
    ControlReply([&sentWhole](std::string) { sentWhole = true; },
                 [&pieces](ControlReply::Pieces given) { pieces = std::move(given); })
        .answerListing(test.answer, test.key, itemsOf(listed), test.status, test.error);
    ASSERT_TRUE(pieces);
    EXPECT_FALSE(sentWhole);
    EXPECT_EQ(joined(pieces), expected);
    EXPECT_EQ(pieces(), std::nullopt);  // and nothing after the end
  }
}

// Items are made only as the pieces are taken, one for each piece: a client
// that takes nothing has the service make nothing more for it.
TEST(ControlReply, AListingMakesEachItemAsItsPieceIsTaken) {
  int asked = 0;
  ControlReply::Pieces pieces;
  ControlReply([](std::string) {}, [&pieces](ControlReply::Pieces given) { pieces = std::move(given); })
      .answerListing({}, "reloaded", itemsOf({1, 2, 3}, &asked));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(pieces(), std::optional<std::string>("{\"answer\":{\"reloaded\":["));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(pieces(), std::optional<std::string>("1"));
  EXPECT_EQ(pieces(), std::optional<std::string>(",2"));
  EXPECT_EQ(asked, 2);
}

// An item that cannot be written as JSON cuts the line short (the client
// tells an answer cut off) rather than writing something else; what cannot
// be written before the list begins fails the request in one line.
TEST(ControlReply, WhatCannotBeWrittenIsNeverWrittenOtherwise) {
  const std::string invalid = "\xff";
  ControlReply::Pieces pieces;
  ControlReply([](std::string) {}, [&pieces](ControlReply::Pieces given) { pieces = std::move(given); })
      .answerListing({}, "reloaded", itemsOf({1, JSONValue(invalid), 3}));
  EXPECT_EQ(joined(pieces), "{\"answer\":{\"reloaded\":[1");

  std::string line;
  bool inPieces = false;
  ControlReply([&line](std::string given) { line = std::move(given); },
               [&inPieces](ControlReply::Pieces) { inPieces = true; })
      .answerListing({{"page", invalid}}, "widgets", itemsOf({1}));
  EXPECT_FALSE(inPieces);
  EXPECT_EQ(line, "{\"error\":\"the answer cannot be written as JSON\",\"status\":1}\n");
}

}  // namespace
