/*
 * Runs the intent that marks a task as done or not done, from the button's token to the host's
 * answer. The intent looks the token up in the current snapshot, writes a request file, opens a
 * link for the host and pauses until a result appears. The fixture plays the host in the hook
 * after each pause, so the answer is there at the next read. Refused tokens and unusable snapshots
 * must end before any file is written or link opened.
 */
#include "widgets/channel/set_plenda_complete_intent.h"

#include "tests/channel/channel_fixture.h"
#include "widgets/channel/widget_command_transport.h"

namespace {

namespace fs = std::filesystem;
using plenda::SetPlendaCompleteIntent;
using plenda::WidgetCommandError;
using Case = WidgetCommandError::Case;
using platform::intents::ActionIntentType;
using namespace plenda::testing;

class CompletionIntent : public ChannelTest {
 protected:
  // The host answers every request it finds, at once.
  void answerEveryRequest(const std::string& status) {
    // The status is copied into the lambda because it runs during later pauses, after this
    // function and its argument are gone.
    clock.afterSleep = [=, this](FakeTaskClock&) {
      for (const auto& name : folderEntries(folder("actions"))) {
        // Removes the 5 characters of ".json"; the rest is the request's id, which the result has
        // to repeat.
        const auto id = name.substr(0, name.size() - 5);
        writeFile(folder("action-results") / name, dumpJSON(JSONValue::Object{{"requestId", id}, {"status", status}}));
      }
    };
  }

  // Starts from a fresh sample each time, so changes from an earlier call are dropped.
  void writeSnapshotWith(const std::function<void(JSONValue&)>& change) {
    JSONValue snapshot = sampleSnapshot();
    change(snapshot);
    container.writeSnapshot(dumpJSON(snapshot));
  }

  // Gives the kind of error only, not its text; a test that needs the text has to call the intent
  // itself.
  std::optional<Case> perform(const std::string& token, bool complete = true) {
    return commandErrorOf([&] { SetPlendaCompleteIntent(kAccountKey, token, complete).perform(context); });
  }
};

TEST_F(CompletionIntent, IsAQuietActionWithThreeTitledParameters) {
  const auto type = ActionIntentType::of<SetPlendaCompleteIntent>();
  const auto& description = type.description();
  EXPECT_EQ(description.name, "SetPlendaCompleteIntent");
  EXPECT_EQ(description.title, "设置待办完成状态");
  EXPECT_FALSE(description.isDiscoverable);
  EXPECT_FALSE(description.openAppWhenRun);
  ASSERT_EQ(description.parameters.size(), 3u);
  const std::pair<const char*, const char*> expected[] = {
      {"accountKey", "账户标识"}, {"actionToken", "操作标识"}, {"complete", "已完成"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(description.parameters[i].name, expected[i].first);
    EXPECT_EQ(description.parameters[i].title, expected[i].second);
  }
  EXPECT_EQ(description.parameters[2].type, "boolean");

  EXPECT_FALSE(SetPlendaCompleteIntent().accountKey.value());
  // False is written out as a value and not treated as missing.
  EXPECT_EQ(JSONValue(platform::intents::parameterValues(SetPlendaCompleteIntent("k", "t", false))),
            *JSONValue::parse(R"({"accountKey":"k","actionToken":"t","complete":false})"));
}

TEST_F(CompletionIntent, SendsTheRequestAndEndsWhenTheHostHasHandledIt) {
  // The creation time is cut to whole milliseconds, so the extra 0.9 ms must not show in createdAt
  // or expiresAt.
  clock.advance(900'000);  // 0.9 ms past the whole millisecond
  answerEveryRequest("handled");
  // Uses false, the opposite of the helper's default, to show that the button's value reaches the
  // request.
  EXPECT_EQ(perform("tok-1", false), std::nullopt);

  const auto names = folderEntries(folder("actions"));
  ASSERT_EQ(names.size(), 1u);
  const auto request = JSONValue::parse(readFile(folder("actions") / names[0]));
  ASSERT_TRUE(request);
  const auto id = *request->find("requestId")->string();
  EXPECT_EQ(names[0], id + ".json");
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef-"), std::string::npos);
  EXPECT_EQ(*request->find("accountKey")->string(), kAccountKey);
  EXPECT_EQ(*request->find("actionToken")->string(), "tok-1");
  EXPECT_EQ(request->find("complete")->boolean(), false);
  EXPECT_EQ(request->find("schemaVersion")->integer(), 1);
  EXPECT_EQ(request->find("createdAt")->integer(), static_cast<std::int64_t>(kNowMs));
  EXPECT_EQ(request->find("expiresAt")->integer(), static_cast<std::int64_t>(kNowMs) + 10000);
  ASSERT_EQ(workspace.requests().size(), 1u);
  EXPECT_EQ(workspace.requests()[0].urls[0], "plenda://widget/action?request=" + id);
}

TEST_F(CompletionIntent, AcceptsOnlyATokenThatTheSnapshotStillCarries) {
  // 2048 bytes is the longest token accepted. Both long tokens are put into the snapshot, so the
  // one of 2049 is refused for its length and not for being absent.
  const std::string longest(2048, 'k');
  const std::string tooLong(2049, 'k');
  writeSnapshotWith([&](JSONValue& snapshot) {
    auto& tasks = *member(element(member(snapshot, "days"), 0), "dayPlendaTasks").array();
    for (const auto& token : {longest, tooLong}) {
      JSONValue task = sampleTask(token.substr(0, 4), "long");
      member(task, "actionToken") = token;
      tasks.push_back(task);
    }
    // A token only in a list's variant without expired tasks.
    JSONValue hidden = sampleTask("h1", "hidden");
    member(hidden, "actionToken") = "tok-variant";
    // The token is put only here, so accepting it proves that the search covers this variant too.
    member(member(element(member(snapshot, "lists"), 0), "withoutExpired"), "tasks") = JSONValue::Array{hidden};
  });
  answerEveryRequest("handled");

  for (const std::string& token : {std::string("tok-variant"), longest}) EXPECT_EQ(perform(token), std::nullopt);
  // The accepted requests have to go first, or the check that refused tokens create no folder
  // couldn't hold.
  fs::remove_all(folder("actions"));
  const auto opened = workspace.requests().size();
  // The last token differs from an existing one only in case, so the comparison is case-sensitive.
  for (const std::string& token : {std::string(), tooLong, std::string("tok-gone"), std::string("TOK-1")}) {
    EXPECT_EQ(perform(token), Case::staleAction) << token.size();
  }
  EXPECT_FALSE(fs::exists(folder("actions")));
  EXPECT_EQ(workspace.requests().size(), opened);
}

TEST_F(CompletionIntent, AnUnusableAccountOrSnapshotEndsWithTheUnlockText) {
  // The token is one the snapshot carries, so only the account can be the reason. The error is
  // unavailable, not staleAction.
  EXPECT_EQ(commandErrorOf([&] { SetPlendaCompleteIntent(std::string(64, 'b'), "tok-1", true).perform(context); }),
            Case::unavailable);
  // The step is 86400 s, one day. The token is still in the file, yet the expired snapshot is
  // reported before the token matters.
  clock.advance(86'400'000'000'000);  // the snapshot's validity has passed
  EXPECT_EQ(perform("tok-1"), Case::unavailable);
  EXPECT_FALSE(fs::exists(folder("actions")));
}

TEST_F(CompletionIntent, TheHostsRejectionReachesTheUser) {
  // The result carries no message of its own, so the user gets the fixed text below, which asks
  // them to check the task in the app.
  answerEveryRequest("rejected");
  try {
    SetPlendaCompleteIntent(kAccountKey, "tok-1", true).perform(context);
    // Without this line an intent that ended normally would let the test pass without comparing
    // anything.
    FAIL() << "no error";
  } catch (const WidgetCommandError& error) {
    EXPECT_EQ(error.description(), "未能更新待办，请打开 Plenda清单确认状态后重试。");
  }
}

}  // namespace
