/*
 * Runs the intent that controls the focus timer against a simulated host and a fake clock, then
 * tests its confirmation wait and phase checks directly. A test writes a snapshot and tells the
 * fixture when the host answers and when it publishes something new. The intent writes a request
 * file and pauses on the fake clock, and the hook after each pause lets the host act before the
 * next read. Elapsed times are therefore exact multiples of the pauses, unless a deadline or cap
 * cuts one short. The clock keeps running through a test, so loops measure from a saved start.
 */
#include "widgets/channel/control_tomato_intent.h"

#include <cmath>
#include <limits>

#include "tests/channel/channel_fixture.h"
#include "widgets/channel/widget_command_transport.h"
#include "widgets/channel/widget_tomato_confirmation_wait.h"
#include "widgets/core/snapshot_decoder.h"

namespace {

namespace fs = std::filesystem;
using plenda::ControlTomatoIntent;
using plenda::WidgetCommandError;
using plenda::WidgetSnapshot;
using plenda::WidgetTomatoConfirmationWait;
using platform::intents::ActionIntentType;
using namespace plenda::testing;

// The wording a user sees when the button no longer matches the snapshot. It is compared as a
// whole string, so a change to the text in the intent must be repeated here.
constexpr const char* kChangedText = "番茄状态已变化，请打开应用后重试。";
// The fake clock counts in nanoseconds, while snapshot times are milliseconds since the epoch and
// the wait's deadline is in seconds. These two constants keep clock arithmetic in the first unit.
constexpr std::uint64_t kMs = 1'000'000;
constexpr std::uint64_t kSecond = 1'000'000'000;

// A focus state as the host writes it: available, 25 minutes long, of
// session "session-7" with the token "tomato-7".
JSONValue tomatoState(const std::string& status, std::optional<double> endsAtMs) {
  JSONValue tomato = JSONValue::Object{
      {"available", true},        {"status", status},          {"durationSeconds", 1500},
      {"sessionId", "session-7"}, {"actionToken", "tomato-7"},
  };
  // Without an end the key is left out altogether, not written as null, so the tests cover a state
  // that lacks the field.
  if (endsAtMs) member(tomato, "endsAt") = *endsAtMs;
  return tomato;
}

// The sample snapshot with a running focus phase that ends in ten minutes,
// its confirmation flag absent.
JSONValue focusSnapshot() {
  JSONValue snapshot = sampleSnapshot();
  // The end is an absolute time fixed to the clock's start, not to the moment of the call. A
  // snapshot written after 20 s on the fake clock has 580 s of its phase left.
  member(snapshot, "tomato") = tomatoState("startTomatoTime", kNowMs + 600000.0);
  return snapshot;
}

// The channel fixture with a host that answers every focus request, once
// its time has come on the fake clock, and may then publish a new snapshot.
class FocusControl : public ChannelTest {
 protected:
  // Every test starts with a running focus phase on disk and a host that is silent until
  // answerWith is called. The hook passes the total elapsed time, so times given to the host count
  // from the clock's start, not from the latest request.
  FocusControl() {
    write(focusSnapshot());
    clock.afterSleep = [this](FakeTaskClock& c) { host(c.elapsed()); };
  }

  void write(const JSONValue& snapshot) const { container.writeSnapshot(dumpJSON(snapshot)); }
  // Puts the given focus state into a plain sample snapshot, replacing the whole member, so
  // nothing of the default focus phase remains.
  void writeTomato(const JSONValue& tomato) const {
    JSONValue snapshot = sampleSnapshot();
    member(snapshot, "tomato") = tomato;
    write(snapshot);
  }

  // How the host answers, from `at` nanoseconds on; an absent
  // requiresConfirmation is left out of the result.
  void answerWith(std::optional<bool> requiresConfirmation, std::uint64_t at = 0,
                  std::optional<std::string> message = std::nullopt) {
    // Replaces the earlier answer and applies to requests that have no result yet. Passing a
    // message also turns the answer into a refusal.
    answer_ = Answer{requiresConfirmation, at, std::move(message)};
  }
  // The host's next snapshot: the focus snapshot changed by `change`,
  // published once `at` nanoseconds have passed.
  void publishAt(std::uint64_t at, std::function<void(JSONValue&)> change) {
    publishAt_ = at;
    publish_ = std::move(change);
  }

  // Runs the intent; the description of the error it ends with, if any.
  std::optional<std::string> control(const std::string& command, const std::string& token = "tomato-7") {
    // Only the command error is turned into a return value. Any other exception leaves the helper
    // and fails the test, so an empty result does mean that the intent ended normally.
    try {
      ControlTomatoIntent(kAccountKey, token, command).perform(context);
    } catch (const WidgetCommandError& error) {
      return error.description();
    }
    return std::nullopt;
  }

  // Lists the names of the request files, each being the request's id with ".json" added. Files
  // from earlier runs in the same test are included unless the folder is removed first.
  std::vector<std::string> requests() const { return folderEntries(folder("tomato-actions")); }
  // An index with no request throws from at(), while a file that doesn't parse gives a null value,
  // on which the lookups in the test then fail.
  JSONValue request(std::size_t index = 0) const {
    return JSONValue::parse(readFile(folder("tomato-actions") / requests().at(index))).value_or(JSONValue());
  }

 private:
  // An absent flag differs from false here: it leaves the key out of the result, which lets a test
  // show that the intent copes with both.
  struct Answer {
    std::optional<bool> requiresConfirmation;
    std::uint64_t at;
    std::optional<std::string> message;
  };

  // Runs after every pause and does its two jobs independently: it answers open requests, then
  // publishes the planned snapshot. Because it acts only when a pause ends, something due at 1000
  // ms with pauses of 150 ms appears at 1050 ms.
  void host(std::uint64_t elapsed) {
    if (answer_ && elapsed >= answer_->at) {
      for (const auto& name : requests()) {
        const auto result = folder("tomato-action-results") / name;
        // A request is answered once. Later pauses leave its result as it is, even if answerWith
        // has been called again for the next request.
        if (fs::exists(result)) continue;
        // Cutting the last 5 characters removes ".json" and leaves the id, which the result
        // repeats so that it can be matched with its request.
        JSONValue::Object answer{{"requestId", name.substr(0, name.size() - 5)},
                                 {"status", answer_->message ? "rejected" : "handled"}};
        if (answer_->requiresConfirmation) answer["requiresConfirmation"] = *answer_->requiresConfirmation;
        if (answer_->message) answer["message"] = *answer_->message;
        writeFile(result, dumpJSON(answer));
      }
    }
    if (publish_ && elapsed >= publishAt_) {
      // The change is applied to a fresh focus snapshot, not to the one on disk, so changes from
      // an earlier publication don't add up.
      JSONValue snapshot = focusSnapshot();
      publish_(snapshot);
      write(snapshot);
      // Clearing the function makes the publication happen once. Otherwise each later pause would
      // write the snapshot again, over anything a test had written since.
      publish_ = nullptr;
    }
  }

  // Empty until a test calls answerWith; until then requests stay without a result.
  std::optional<Answer> answer_;
  std::uint64_t publishAt_ = 0;
  std::function<void(JSONValue&)> publish_;
};

// Pins what the system is told about the action. The order of the parameters is checked as well as
// their names, since the loop compares them by index.
TEST_F(FocusControl, IsAQuietActionWithThreeTitledTextParameters) {
  const auto type = ActionIntentType::of<ControlTomatoIntent>();
  const auto& description = type.description();
  EXPECT_EQ(description.name, "ControlTomatoIntent");
  EXPECT_EQ(description.title, "控制番茄专注");
  EXPECT_FALSE(description.isDiscoverable);
  EXPECT_FALSE(description.openAppWhenRun);
  ASSERT_EQ(description.parameters.size(), 3u);
  const std::pair<const char*, const char*> expected[] = {
      {"accountKey", "账户标识"}, {"actionToken", "阶段标识"}, {"command", "操作"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(description.parameters[i].name, expected[i].first);
    EXPECT_EQ(description.parameters[i].title, expected[i].second);
    EXPECT_EQ(description.parameters[i].type, "string");
  }
  // A default-constructed intent has no command at all, which is not the same as the empty command
  // below: that one counts as a value and is written out.
  EXPECT_FALSE(ControlTomatoIntent().command.value());
  EXPECT_EQ(JSONValue(platform::intents::parameterValues(ControlTomatoIntent("k", "t", ""))),
            *JSONValue::parse(R"({"accountKey":"k","actionToken":"t","command":""})"));
}

// The command must equal the one that belongs to the status, and a phase other than idle must
// still have its end ahead. A paused phase maps to the empty string, so an empty command is
// accepted there and refused when idle.
TEST_F(FocusControl, EachStatusAcceptsOnlyItsOwnCommandWhileItsPhaseLasts) {
  EXPECT_EQ(plenda::tomatoCommand("default"), "start");
  EXPECT_EQ(plenda::tomatoCommand("startTomatoTime"), "request-stop-focus");
  EXPECT_EQ(plenda::tomatoCommand("startRestTime"), "stop-rest");
  EXPECT_EQ(plenda::tomatoCommand("pausedTomatoTime"), "");
  EXPECT_EQ(plenda::tomatoCommand("Default"), "");

  // Phase ends relative to the clock's now, in milliseconds.
  const std::optional<double> none;
  const double ahead = 60000.0;
  const double justOver = -1.0;
  const struct {
    std::string status;
    std::optional<double> endsIn;
    std::string command;
    bool accepted;
  } cases[] = {
      {"default", none, "start", true},
      {"default", justOver, "start", true},  // idle: its end does not matter
      {"default", none, "stop-rest", false},
      {"default", none, "request-stop-focus", false},
      {"default", none, "", false},
      {"startTomatoTime", ahead, "request-stop-focus", true},
      {"startTomatoTime", ahead, "start", false},
      {"startTomatoTime", justOver, "request-stop-focus", false},
      {"startTomatoTime", none, "request-stop-focus", false},
      {"startRestTime", ahead, "stop-rest", true},
      {"startRestTime", ahead, "request-stop-focus", false},
      {"startRestTime", 0.0, "stop-rest", false},  // ends right now: over
      {"pausedTomatoTime", ahead, "", true},
      {"pausedTomatoTime", ahead, "start", false},
      {"pausedTomatoTime", none, "", false},
      {"pausedTomatoTime", justOver, "", false},
  };
  answerWith(true);  // asking for confirmation changes nothing but the stop of focus
  for (const auto& c : cases) {
    const std::string label = c.status + " / \"" + c.command + "\"";
    // Both folders are cleared so that the count of one request, or the absence of the folder,
    // speaks for this case alone.
    fs::remove_all(folder("tomato-actions"));
    fs::remove_all(folder("tomato-action-results"));
    // Taken from the current time because earlier cases have moved the clock: the accepted stop of
    // focus waits for a confirmation that this snapshot doesn't show. A fixed end could already be
    // over.
    const auto endsAt = c.endsIn ? std::optional<double>(clock.now() * 1000.0 + *c.endsIn) : std::nullopt;
    writeTomato(tomatoState(c.status, endsAt));
    // The workspace keeps its opened links across cases, so only the difference from this count
    // tells whether the case opened one.
    const auto opened = workspace.requests().size();
    const auto start = clock.elapsed();
    const auto error = control(c.command);
    if (c.accepted) {
      EXPECT_EQ(error, std::nullopt) << label;
      ASSERT_EQ(requests().size(), 1u) << label;
      EXPECT_EQ(*request().find("command")->string(), c.command) << label;
      EXPECT_EQ(workspace.requests().size(), opened + 1) << label;
      // The stop of focus is left out because the host asks for confirmation and the snapshot
      // stays the same, so that run lasts beyond the first answer.
      if (c.command != "request-stop-focus") {
        EXPECT_EQ(clock.elapsed() - start, 150 * kMs) << label;  // the answer, and no wait after it
      }
    } else {
      EXPECT_EQ(error, kChangedText) << label;
      EXPECT_FALSE(fs::exists(folder("tomato-actions"))) << label;
      EXPECT_EQ(workspace.requests().size(), opened) << label;
    }
  }
}

// Each case spoils one condition and leaves the rest as they were. A mismatch in the focus state
// gives the "changed" text, while a locked snapshot or another account gives the general
// "unavailable" text. A null error marks the single case that must succeed.
TEST_F(FocusControl, TheButtonMustStillMatchAnAvailableFocusState) {
  // The limit lies between these two: 2048 bytes are accepted and 2049 refused. In both cases the
  // snapshot holds the same token as the button, so length alone decides. The empty token is
  // refused in the same way although it matches.
  const std::string longest(2048, 't');
  const std::string tooLong(2049, 't');
  const struct {
    const char* name;
    std::function<void(JSONValue&)> change;
    std::string token;
    const char* error;
  } cases[] = {
      {"no focus state", [](JSONValue& s) { s.object()->erase("tomato"); }, "tomato-7", kChangedText},
      {"focus state null", [](JSONValue& s) { member(s, "tomato") = nullptr; }, "tomato-7", kChangedText},
      {"not available", [](JSONValue& s) { member(member(s, "tomato"), "available") = false; }, "tomato-7",
       kChangedText},
      {"empty token", [](JSONValue& s) { member(member(s, "tomato"), "actionToken") = ""; }, "", kChangedText},
      {"other token", [](JSONValue&) {}, "tomato-6", kChangedText},
      {"token in other case", [](JSONValue&) {}, "TOMATO-7", kChangedText},
      {"token over 2048 bytes", [&](JSONValue& s) { member(member(s, "tomato"), "actionToken") = tooLong; }, tooLong,
       kChangedText},
      {"token of 2048 bytes", [&](JSONValue& s) { member(member(s, "tomato"), "actionToken") = longest; }, longest,
       nullptr},
      {"locked", [](JSONValue& s) { member(s, "privacyState") = "locked"; }, "tomato-7",
       WidgetCommandError::kUnavailableText},
      {"other account", [](JSONValue& s) { member(s, "accountKey") = std::string(64, 'b'); }, "tomato-7",
       WidgetCommandError::kUnavailableText},
  };
  // With false the accepted case ends as soon as the answer is read, without a confirmation wait.
  answerWith(false);
  for (const auto& c : cases) {
    fs::remove_all(folder("tomato-actions"));
    JSONValue snapshot = focusSnapshot();
    c.change(snapshot);
    write(snapshot);
    const auto error = control("request-stop-focus", c.token);
    if (c.error == nullptr) {
      EXPECT_EQ(error, std::nullopt) << c.name;
      EXPECT_EQ(requests().size(), 1u) << c.name;
    } else {
      EXPECT_EQ(error, c.error) << c.name;
      EXPECT_FALSE(fs::exists(folder("tomato-actions"))) << c.name;
    }
  }
}

TEST_F(FocusControl, SendsTheRequestThroughTheFocusFolders) {
  // The request's times are whole milliseconds cut downwards. With 0.9 ms added, rounding to the
  // nearest would give a createdAt one too high, and the exact text below would differ.
  clock.advance(900'000);  // 0.9 ms past the whole millisecond
  answerWith(std::nullopt);
  EXPECT_EQ(control("request-stop-focus"), std::nullopt);
  EXPECT_EQ(clock.elapsed(), 150 * kMs + 900'000);  // no confirmation asked: no wait

  ASSERT_EQ(requests().size(), 1u);
  const auto sent = request();
  const auto id = *sent.find("requestId")->string();
  EXPECT_EQ(requests()[0], id + ".json");
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef-"), std::string::npos);
  // Compares the complete file text, so an added, missing or renamed field fails too. The keys
  // stand in alphabetical order, and expiresAt is createdAt plus 10000 ms.
  EXPECT_EQ(dumpJSON(sent),
            "{\"accountKey\":\"" + kAccountKey + "\",\"actionToken\":\"tomato-7\",\"command\":\"request-stop-focus\","
            "\"createdAt\":" + std::to_string(static_cast<std::int64_t>(kNowMs)) +
            ",\"expiresAt\":" + std::to_string(static_cast<std::int64_t>(kNowMs) + 10000) +
            ",\"requestId\":\"" + id + "\",\"schemaVersion\":1}");
  ASSERT_EQ(workspace.requests().size(), 1u);
  EXPECT_EQ(workspace.requests()[0].urls, (std::vector<std::string>{"plenda://widget/tomato-action?request=" + id}));
  // The result is still there after the intent has read it, and the folder used for completing
  // tasks has not been touched.
  EXPECT_TRUE(fs::exists(folder("tomato-action-results") / (id + ".json")));
  EXPECT_FALSE(fs::exists(folder("actions")));
}

TEST_F(FocusControl, TheHostsRefusalReachesTheUser) {
  // The answer both refuses and asks for a confirmation, which shows that the refusal takes
  // precedence: its message comes out as the error and no wait begins.
  answerWith(true, 0, "请先在应用中结束当前计时");
  EXPECT_EQ(control("request-stop-focus"), "请先在应用中结束当前计时");
  EXPECT_EQ(clock.elapsed(), 150 * kMs);  // a refusal never waits for a confirmation
}

// The host asks the user to confirm the end of focus; the intent waits until
// the snapshot answers, and always ends well.
TEST_F(FocusControl, TheConfirmationWaitEndsAtTheFirstReadThatShowsAnAnswer) {
  // Each change makes the published snapshot differ from the running phase that the request was
  // about, or makes it unusable. Even 1 ms in the end time or another time zone is enough. All of
  // them end the wait without an error.
  const struct {
    const char* name;
    std::function<void(JSONValue&)> change;
  } cases[] = {
      {"confirmation closed", [](JSONValue& s) { member(member(s, "tomato"), "confirmationOpen") = false; }},
      {"focus stopped", [](JSONValue& s) { member(s, "tomato") = tomatoState("default", std::nullopt); }},
      {"rest started", [](JSONValue& s) { member(s, "tomato") = tomatoState("startRestTime", kNowMs + 300000.0); }},
      {"other session", [](JSONValue& s) { member(member(s, "tomato"), "sessionId") = "session-8"; }},
      {"other token", [](JSONValue& s) { member(member(s, "tomato"), "actionToken") = "tomato-8"; }},
      {"other length", [](JSONValue& s) { member(member(s, "tomato"), "durationSeconds") = 1800; }},
      {"other end", [](JSONValue& s) { member(member(s, "tomato"), "endsAt") = kNowMs + 600001.0; }},
      {"end gone", [](JSONValue& s) { member(s, "tomato").object()->erase("endsAt"); }},
      {"timer unavailable", [](JSONValue& s) { member(member(s, "tomato"), "available") = false; }},
      {"focus state gone", [](JSONValue& s) { s.object()->erase("tomato"); }},
      {"locked", [](JSONValue& s) { member(s, "privacyState") = "locked"; }},
      {"other account", [](JSONValue& s) { member(s, "accountKey") = std::string(64, 'b'); }},
      {"other zone", [](JSONValue& s) { member(s, "timeZone") = "Europe/Berlin"; }},
      {"validity over", [](JSONValue& s) { member(s, "validUntil") = kNowMs + 500.0; }},
      {"unreadable", [](JSONValue& s) { s = JSONValue::Array{}; }},
      {"from another schema", [](JSONValue& s) { member(s, "schemaVersion") = 2; }},
  };
  for (const auto& c : cases) {
    // Puts the original phase back after the previous case's change. The 16 cases take 1.05 s
    // each, 16.8 s together, so the phase of ten minutes stays live throughout.
    write(focusSnapshot());
    const auto start = clock.elapsed();
    answerWith(true, start);
    publishAt(start + 1 * kSecond, c.change);
    EXPECT_EQ(control("request-stop-focus"), std::nullopt) << c.name;
    // Answer at 150 ms, reads every 150 ms from then; the snapshot changes
    // during the pause that ends at 1050 ms.
    EXPECT_EQ(clock.elapsed() - start, 1050 * kMs) << c.name;
  }
}

TEST_F(FocusControl, AnOpenOrAbsentConfirmationFlagKeepsTheWaitGoing) {
  // The wait goes on for a flag that is missing as well as for one that is true; only an explicit
  // false counts as an answer. In the first round the host publishes an unchanged snapshot.
  for (const std::optional<bool> open : {std::optional<bool>(), std::optional<bool>(true)}) {
    write(focusSnapshot());
    const auto start = clock.elapsed();
    answerWith(true, start);
    publishAt(start + 1 * kSecond, [&](JSONValue& s) {
      if (open) member(member(s, "tomato"), "confirmationOpen") = *open;
    });
    // With nothing to end it early, the wait runs to its own limit: 150 ms until the answer plus
    // 8000 ms gives 8150 ms.
    EXPECT_EQ(control("request-stop-focus"), std::nullopt);
    // Until 8 s after the answer (the request expires only at 10 s).
    EXPECT_NEAR(static_cast<double>(clock.elapsed() - start) / 1e6, 8150.0, 1.0) << open.has_value();
  }
}

TEST_F(FocusControl, TheWaitNeverOutlastsTheRequest) {
  // Answered at 3 s: the request expires at 10 s, before 8 s after the answer.
  answerWith(true, 3 * kSecond);
  EXPECT_EQ(control("request-stop-focus"), std::nullopt);
  EXPECT_NEAR(static_cast<double>(clock.elapsed()) / 1e6, 10000.0, 1.0);

  // Answered at 11.1 s, past the request's expiry: no wait at all.
  fs::remove_all(folder("tomato-actions"));
  const auto start = clock.elapsed();
  // The transport still accepts an answer after the request's expiry. The first pause ending at or
  // after 11 s is number 74, since 73 × 150 = 10950 and 74 × 150 = 11100.
  answerWith(true, start + 11 * kSecond);
  const auto pauses = clock.sleeps().size();
  EXPECT_EQ(control("request-stop-focus"), std::nullopt);
  EXPECT_EQ(clock.elapsed() - start, 11100 * kMs);
  EXPECT_EQ(clock.sleeps().size() - pauses, 74u);  // the transport's pauses only
}

TEST_F(FocusControl, TheWaitEndsWithThePhaseItWasAbout) {
  JSONValue snapshot = focusSnapshot();
  // The phase ends 2 s after the start, between two reads. At 1950 ms it is still live, at 2100 ms
  // it is over; the pause is not shortened to the phase's end as it is for the deadline.
  member(member(snapshot, "tomato"), "endsAt") = kNowMs + 2000.0;
  write(snapshot);
  answerWith(true);
  EXPECT_EQ(control("request-stop-focus"), std::nullopt);
  EXPECT_EQ(clock.elapsed(), 2100 * kMs);  // the first read after the phase's end
}

TEST_F(FocusControl, ACancelledWaitEndsTheIntentNormally) {
  answerWith(true);
  // The callback leaves the snapshot as it is, so only the cancellation can end the wait. It is
  // raised during the pause ending at 1050 ms and noticed right after it, and the intent reports
  // no error because the host has already handled the request.
  publishAt(1 * kSecond, [this](JSONValue&) { context.cancellation.cancel(); });
  EXPECT_EQ(control("request-stop-focus"), std::nullopt);
  EXPECT_EQ(clock.elapsed(), 1050 * kMs);
}

// The wait on its own, with a loader that counts its reads.
class ConfirmationWait : public FocusControl {
 protected:
  // The phase as it was when the request was sent, against which the wait compares each later
  // read. The sample has to decode, since the result is used without a check.
  plenda::WidgetTomatoSnapshot original() const {
    const auto snapshot = plenda::decodeWidgetSnapshot(dumpJSON(focusSnapshot()));
    return *snapshot->tomato;
  }
  // Returns the same unchanged focus phase on every read, so the content never ends the wait and
  // only the deadline, the cap or a cancellation can. The lambda refers to the fixture and must
  // not outlive it.
  WidgetTomatoConfirmationWait::Loader counting() {
    return [this]() -> plenda::SharedSnapshot {
      ++reads;
      return plenda::shareSnapshot(plenda::decodeWidgetSnapshot(dumpJSON(focusSnapshot())));
    };
  }
  // The deadline is a wall-clock time in seconds, the cap a duration in nanoseconds. Whichever is
  // reached first ends the wait.
  void wait(double deadline, std::uint64_t cap, const WidgetTomatoConfirmationWait::Loader& load) {
    WidgetTomatoConfirmationWait::wait(kAccountKey, original(), deadline, cap, context, load);
  }

  int reads = 0;
};

TEST_F(ConfirmationWait, ItsMonotonicCapHoldsWhateverTheWallClockSays) {
  // The deadline is an hour away, so the cap of 8 s decides. Reads 0 to 53 fall at multiples of
  // 150 ms, the last at 53 × 150 = 7950 ms; after the remaining 50 ms there is no further read.
  wait(kNow + 3600, WidgetTomatoConfirmationWait::kMaximumWaitNanoseconds, counting());
  EXPECT_EQ(clock.elapsed(), 8 * kSecond);
  EXPECT_EQ(reads, 54);  // at 0, 150 ms, ..., 7950 ms
  EXPECT_EQ(clock.sleeps().back(), 50 * kMs);  // the last pause stops at the cap
  for (std::size_t i = 0; i + 1 < clock.sleeps().size(); ++i) EXPECT_EQ(clock.sleeps()[i], 150 * kMs);
}

TEST_F(ConfirmationWait, ItsDeadlineHoldsWhateverTheCapSays) {
  // Here the deadline comes before the cap. Reads happen at 0, 150, up to 900 ms, which makes 7,
  // and the last pause is cut to about 100 ms.
  wait(kNow + 1.0, WidgetTomatoConfirmationWait::kMaximumWaitNanoseconds, counting());
  EXPECT_NEAR(static_cast<double>(clock.elapsed()) / 1e6, 1000.0, 0.01);
  EXPECT_EQ(reads, 7);

  reads = 0;
  const auto before = clock.elapsed();
  wait(clock.now(), WidgetTomatoConfirmationWait::kMaximumWaitNanoseconds, counting());  // already due
  wait(clock.now() + 60, 0, counting());                                                 // no time at all
  // NaN compares false with every time, so a check written the wrong way round would keep waiting
  // until the cap. It has to count as already due, without a single read.
  wait(std::numeric_limits<double>::quiet_NaN(), WidgetTomatoConfirmationWait::kMaximumWaitNanoseconds, counting());
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(clock.elapsed(), before);
}

TEST_F(ConfirmationWait, CancellationOrAMissingSnapshotEndsIt) {
  // Cancelled before the start: the token is checked ahead of the first read, so the loader isn't
  // called.
  context.cancellation.cancel();
  wait(kNow + 8, WidgetTomatoConfirmationWait::kMaximumWaitNanoseconds, counting());
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(clock.elapsed(), 0u);

  // A new token is needed because the old one stays cancelled and would end the second wait before
  // its read.
  context.cancellation = platform::foundation::CancellationToken();
  wait(kNow + 8, WidgetTomatoConfirmationWait::kMaximumWaitNanoseconds,
       [&]() -> plenda::SharedSnapshot {
         ++reads;
         return nullptr;
       });
  // One read finds no snapshot and the wait ends at once, without a pause.
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(clock.elapsed(), 0u);
}

TEST_F(ConfirmationWait, OnlyALiveFocusPhaseIsWaitedFor) {
  // NaN is unequal even to itself, so giving both the original and the loaded snapshot this end
  // still doesn't make them the same phase.
  auto nan = original();
  nan.endsAt = std::numeric_limits<double>::quiet_NaN();
  // A phase without a comparable end cannot be live, nor can it be the same
  // phase as the one in the snapshot.
  WidgetTomatoConfirmationWait::wait(kAccountKey, nan, kNow + 8,
                                     WidgetTomatoConfirmationWait::kMaximumWaitNanoseconds, context,
                                     [&]() -> plenda::SharedSnapshot {
                                       ++reads;
                                       auto snapshot = plenda::decodeWidgetSnapshot(dumpJSON(focusSnapshot()));
                                       snapshot->tomato->endsAt = nan.endsAt;
                                       return plenda::shareSnapshot(std::move(snapshot));
                                     });
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(clock.elapsed(), 0u);

  // Equal ends keep it going; a rest phase is never waited for, even when
  // the snapshot still shows it unchanged.
  reads = 0;
  // The earlier wait took no time, so the clock still stands at kNow. Reads fall at 0 and 150 ms;
  // a third would come at 300 ms, when the deadline is reached.
  wait(kNow + 0.3, WidgetTomatoConfirmationWait::kMaximumWaitNanoseconds, counting());
  EXPECT_EQ(reads, 2);
  auto rest = original();
  rest.status = "startRestTime";
  WidgetTomatoConfirmationWait::wait(kAccountKey, rest, kNow + 8,
                                     WidgetTomatoConfirmationWait::kMaximumWaitNanoseconds, context,
                                     [&]() -> plenda::SharedSnapshot {
                                       ++reads;
                                       auto snapshot = plenda::decodeWidgetSnapshot(dumpJSON(focusSnapshot()));
                                       snapshot->tomato->status = rest.status;
                                       return plenda::shareSnapshot(std::move(snapshot));
                                     });
  // The counter was not reset, so 3 means the two reads above plus a single one for the rest
  // phase.
  EXPECT_EQ(reads, 3);
}

// Idle counts as live without any end, but not as running. Any other status tested is live only
// while its end lies strictly after the given time, so at kNowMs + 1 a phase ending at that very
// moment is over. Only focus counts as running, not rest.
TEST(TomatoPhase, RunningAndLive) {
  plenda::WidgetTomatoSnapshot tomato;
  tomato.status = "default";
  EXPECT_TRUE(plenda::tomatoIsLive(tomato, kNowMs));
  EXPECT_FALSE(plenda::tomatoIsRunning(tomato));
  tomato.status = "startTomatoTime";
  EXPECT_TRUE(plenda::tomatoIsRunning(tomato));
  EXPECT_FALSE(plenda::tomatoIsLive(tomato, kNowMs));  // no end counts as 0
  EXPECT_FALSE(plenda::tomatoIsLive(tomato, 0.0));
  EXPECT_TRUE(plenda::tomatoIsLive(tomato, -1.0));
  tomato.endsAt = kNowMs + 1;
  EXPECT_TRUE(plenda::tomatoIsLive(tomato, kNowMs));
  EXPECT_FALSE(plenda::tomatoIsLive(tomato, kNowMs + 1));
  tomato.status = "startRestTime";
  EXPECT_FALSE(plenda::tomatoIsRunning(tomato));
}

}  // namespace
