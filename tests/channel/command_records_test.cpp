/*
 * Pins the JSON text of the widget command records and the texts their errors show. Records built
 * in memory are dumped and compared with exact strings, and the decoders are fed both good and
 * malformed text, where a refusal is an empty optional and not an exception. The error tests check
 * when a message from the host may replace the fixed text. No test touches a file, a clock or a
 * workspace, so they can run in any order.
 */
#include "widgets/channel/widget_command_records.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/snapshot_fixture.h"
#include "widgets/channel/widget_command_error.h"

namespace {

using plenda::WidgetCommandError;
using plenda::WidgetCompletionResult;
using plenda::WidgetListSelection;
using plenda::WidgetTomatoRequest;
using namespace plenda::testing;

TEST(CommandRecords, RequestsAndHintsAreWrittenWithTheirKeysInOrder) {
  // The positional values follow the order of the fields, with the schema version first, while the
  // dump sorts by key and puts it last. Two swapped string fields would still compile and show
  // only in the expected text.
  WidgetTomatoRequest tomato{1, "id", "acct", "tok", "request-stop-focus", 5, 10005};
  EXPECT_EQ(tomato.jsonValue().dump(),
            R"({"accountKey":"acct","actionToken":"tok","command":"request-stop-focus","createdAt":5,)"
            R"("expiresAt":10005,"requestId":"id","schemaVersion":1})");
  WidgetListSelection selection{1, "acct", "category.work", -7};
  EXPECT_EQ(selection.jsonValue().dump(),
            R"({"accountKey":"acct","listId":"category.work","schemaVersion":1,"updatedAt":-7})");
}

TEST(CommandRecords, TimesAreWholeMillisecondsTruncatedTowardZero) {
  using plenda::millisecondsSince1970;
  // 0.0009 s is 0.9 ms and adds nothing; 0.0019 s is 1.9 ms and adds one.
  EXPECT_EQ(millisecondsSince1970(kNow + 0.0009), static_cast<std::int64_t>(kNowMs));
  EXPECT_EQ(millisecondsSince1970(kNow + 0.0019), static_cast<std::int64_t>(kNowMs) + 1);
  // Rounding down would give -1 here; truncation gives 0.
  EXPECT_EQ(millisecondsSince1970(-0.0009), 0);
  EXPECT_EQ(millisecondsSince1970(-1.5), -1500);
  // The last value is finite, but 9.3e15 s is 9.3e18 ms, just above the 64-bit maximum of about
  // 9.22e18, so the range must hold after scaling to milliseconds.
  for (const double bad : {double(NAN), double(INFINITY), -double(INFINITY), 1e300, 9.3e15}) {
    EXPECT_FALSE(millisecondsSince1970(bad)) << bad;
  }
}

TEST(CommandRecords, ResultsDecodeStrictly) {
  auto result = WidgetCompletionResult::decode(
      R"({"requestId":"r","status":"handled","message":null,"requiresConfirmation":true,"extra":[1,{"x":2}]})");
  // An unknown key is skipped whatever it holds, even nested values, and a null message reads as
  // an absent one.
  ASSERT_TRUE(result);
  EXPECT_EQ(result->requestId, "r");
  EXPECT_EQ(result->status, "handled");
  EXPECT_FALSE(result->message);
  EXPECT_EQ(result->requiresConfirmation, true);
  result = WidgetCompletionResult::decode(R"({"requestId":"r","status":"rejected","message":"不行"})");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->message, "不行");

  // Strictness covers the whole text: it must be one object with nothing after it, both required
  // strings must be present, and an optional key must have the right type when it is there.
  for (const char* bad : {
           "",
           "   ",
           "[]",
           R"("handled")",
           R"({"requestId":"r"})",
           R"({"status":"handled"})",
           R"({"requestId":null,"status":"handled"})",
           R"({"requestId":1,"status":"handled"})",
           R"({"requestId":"r","status":"handled","message":3})",
           R"({"requestId":"r","status":"handled","requiresConfirmation":"true"})",
           R"({"requestId":"r","status":"handled"} trailing)",
       }) {
    EXPECT_FALSE(WidgetCompletionResult::decode(bad)) << bad;
  }
}

TEST(CommandRecords, ListSelectionsNeedAllFourKeys) {
  // Version 2 decodes as readily as 1, so judging the version is left to whoever uses the record.
  EXPECT_EQ(WidgetListSelection::decode(R"({"accountKey":"a","listId":"l","schemaVersion":2,"updatedAt":3,"x":0})"),
            (WidgetListSelection{2, "a", "l", 3}));
  // 1.0 is refused although its value is whole: an integer must also be written as one.
  for (const char* bad : {
           R"({"accountKey":"a","listId":"l","schemaVersion":1})",
           R"({"accountKey":"a","listId":"l","schemaVersion":1.0,"updatedAt":3})",
           R"({"accountKey":"a","listId":"l","schemaVersion":1,"updatedAt":3.5})",
           R"({"accountKey":"a","listId":null,"schemaVersion":1,"updatedAt":3})",
       }) {
    EXPECT_FALSE(WidgetListSelection::decode(bad)) << bad;
  }
}

// As in a snapshot, a whole number too wide for 64 bits is a number: fine
// where a number or anything goes, wrong where an integer is wanted.
TEST(CommandRecords, AWideWholeNumberIsANumberAsInSnapshots) {
  // The wide number sits under an unknown key, so it only has to parse and not to fit.
  const auto result = WidgetCompletionResult::decode(
      R"({"requestId":"r","status":"handled","extra":123456789012345678901234567890})");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, "handled");
  EXPECT_FALSE(WidgetListSelection::decode(
      R"({"accountKey":"a","listId":"l","schemaVersion":1,"updatedAt":123456789012345678901234567890})"));
}

TEST(CommandError, DescriptionsAreTheFixedTexts) {
  EXPECT_STREQ(WidgetCommandError::unavailable().what(), "请打开 Plenda清单并解锁账户后重试。");
  EXPECT_EQ(WidgetCommandError::staleAction().description(), "待办内容已更新，请刷新小组件后重试。");
  EXPECT_EQ(WidgetCommandError::writeFailed().description(), "暂时无法发送操作，请打开 Plenda清单后重试。");
  EXPECT_EQ(WidgetCommandError::launchFailed().description(), "未能唤起 Plenda清单，请打开应用后重试。");
  EXPECT_EQ(WidgetCommandError::timeout().description(), "操作尚未完成，请打开 Plenda清单确认状态后重试。");
  EXPECT_EQ(WidgetCommandError::rejected().description(), "未能更新待办，请打开 Plenda清单确认状态后重试。");
  EXPECT_EQ(WidgetCommandError::rejected("番茄状态已变化，请打开应用后重试。").description(),
            "番茄状态已变化，请打开应用后重试。");
}

TEST(CommandError, AHostMessageIsShownOnlyWhenItCanBe) {
  const std::string fixed = WidgetCommandError::kRejectedText;
  auto repeat = [](const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  };
  // The limit of 160 counts characters as a reader sees them. A flag is two code points and 8
  // bytes, so 160 flags are 1280 bytes and still fit, while 161 plain letters do not.
  const struct {
    std::string message;
    bool shown;
  } cases[] = {
      {"任务已被删除", true},
      {repeat("a", 160), true},
      {repeat("a", 161), false},
      {repeat("待", 160), true},       // 480 bytes, 160 characters
      {repeat("e\u0301", 160), true},  // 320 code points, 160 characters
      {repeat("\U0001F1E8\U0001F1F3", 160), true},
      {repeat("待", 161), false},
      {"", false},
      {"第一行\n第二行", false},
      {"a\tb", false},
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", false},  // joined by ZWJ, a format character
      {"soft\u00ADhyphen", false},
      {"\uFEFFbom", false},
      {"bad \xff byte", false},
  };
  for (const auto& c : cases) {
    // Whichever text is shown, the case stays rejected and the raw message stays readable, so only
    // the description depends on the filter.
    const auto error = WidgetCommandError::rejected(c.message);
    EXPECT_EQ(error.description(), c.shown ? c.message : fixed) << c.message;
    EXPECT_EQ(error.message(), c.message);  // kept as the host wrote it
    EXPECT_EQ(error.errorCase(), WidgetCommandError::Case::rejected);
  }
}

}  // namespace
