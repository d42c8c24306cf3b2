/*
 * Drives a widget command from its checks to its end against a temporary container, a fake
 * workspace and a fake clock. A submit finds the container and the host, writes the request file,
 * asks the workspace to open the host, then alternates between looking for the result file and
 * sleeping. The host is played by a hook that runs after each fake sleep and may write the result,
 * so twelve seconds of waiting take no real time. The request id ties the request file, the opened
 * URL and the result together, and a second command in one test needs a new one.
 */
#include "widgets/channel/widget_command_transport.h"

#include <atomic>
#include <thread>

#include "platform/foundation/uuid.h"
#include "tests/channel/channel_fixture.h"
#include "widgets/core/widget_snapshot_store.h"

namespace {

namespace fs = std::filesystem;
using plenda::WidgetCommandError;
using plenda::WidgetCommandTransport;
using plenda::WidgetCompletionRequest;
using plenda::WidgetCompletionResult;
using Case = WidgetCommandError::Case;
using namespace plenda::testing;

// The fake clock counts nanoseconds, so this is one millisecond.
constexpr std::uint64_t kMs = 1'000'000;

// The id is held twice, as a member that names the files and the URL and inside the request that
// is written. A test that submits again must renew both, or the old result file would answer the
// new command.
class CommandTransport : public ChannelTest {
 protected:
  CommandTransport() : requestId(platform::foundation::randomUUIDString()) {
    request.requestId = requestId;
    request.accountKey = kAccountKey;
    request.actionToken = "tok-1";
    request.complete = true;
    request.createdAt = 1;
    request.expiresAt = 10001;
  }

  fs::path requestFile() const { return folder("actions") / (requestId + ".json"); }
  fs::path resultFile() const { return folder("action-results") / (requestId + ".json"); }

  void writeResult(const std::string& status, const std::optional<std::string>& message = std::nullopt) const {
    JSONValue::Object result{{"requestId", requestId}, {"status", status}};
    // Without a message the key is left out, not written as null.
    if (message) result["message"] = *message;
    writeFile(resultFile(), dumpJSON(result));
  }
  // Writes the result once the fake clock has advanced this far.
  void answerAt(std::uint64_t elapsed, const std::string& status,
                const std::optional<std::string>& message = std::nullopt) {
    // The hook runs long after this call has returned, so the arguments are captured by value.
    // Time counts from the start of the clock, not of the command, and an answer appears at the
    // end of the first sleep that reaches it. The existence check keeps later sleeps from writing
    // it again.
    clock.afterSleep = [=, this](FakeTaskClock& c) {
      if (c.elapsed() >= elapsed && !fs::exists(resultFile())) writeResult(status, message);
    };
  }

  WidgetCompletionResult submit() {
    return WidgetCommandTransport::submit(request, requestId, "actions", "action-results", "/action", context);
  }
  // Empty when the command succeeds. An exception of another type, such as a cancellation, passes
  // through.
  std::optional<Case> submitError() {
    return commandErrorOf([this] { submit(); });
  }
  std::string submitMessage() {
    try {
      submit();
    } catch (const WidgetCommandError& error) {
      return error.description();
    }
    // A text no error uses, so an unexpected success fails the comparison.
    return "(no error)";
  }

  std::string requestId;
  WidgetCompletionRequest request;
};

TEST_F(CommandTransport, ReadyAccountWantsTheReadySnapshotsOwnLowercaseKey) {
  EXPECT_EQ(WidgetCommandTransport::readyAccount(kAccountKey, kNow).accountKey, kAccountKey);
  // The first four keys and the empty one have the wrong form: upper case, one character short,
  // one too long, a letter outside hexadecimal. Sixty-four times b is well formed and fails only
  // because it is not the key in the snapshot.
  for (const std::string& key : {std::string(64, 'A'), std::string(63, 'a'), std::string(65, 'a'),
                                 std::string(63, 'a') + "g", std::string(64, 'b'), std::string()}) {
    EXPECT_EQ(commandErrorOf([&] { WidgetCommandTransport::readyAccount(key, kNow); }), Case::unavailable) << key;
  }
  // Expired at that moment, and no snapshot at all.
  EXPECT_EQ(commandErrorOf([] { WidgetCommandTransport::readyAccount(kAccountKey, kNow + 86400); }), Case::unavailable);
  fs::remove(folder("snapshot.json"));
  EXPECT_EQ(commandErrorOf([] { WidgetCommandTransport::readyAccount(kAccountKey, kNow); }), Case::unavailable);
}

TEST_F(CommandTransport, TheHostIsTheAppThreeFoldersAboveTheExtension) {
  const auto urls = WidgetCommandTransport::hostURLs(requestId, "/action");
  EXPECT_EQ(urls.url, "plenda://widget/action?request=" + requestId);
  // From the extension's bundle the way up is PlugIns, Contents, then Plenda.app.
  EXPECT_EQ(urls.application, application);
  // The id is percent-encoded: a bare ampersand would end the value and begin another query item.
  EXPECT_EQ(WidgetCommandTransport::hostURLs("a b&c", "/tomato-action").url,
            "plenda://widget/tomato-action?request=a%20b%26c");

  // A missing or empty scheme counts as unavailable. With a scheme present, a failure to form the
  // URL or to find the application counts as a failed launch. The suffixes are compared with case,
  // so Plenda.APP is not accepted.
  const struct {
    std::optional<std::string> scheme;
    const char* bundle;
    Case error;
  } cases[] = {
      {std::nullopt, "/x/Plenda.app/Contents/PlugIns/PlendaWidgets.appex", Case::unavailable},
      {"", "/x/Plenda.app/Contents/PlugIns/PlendaWidgets.appex", Case::unavailable},
      {"", "/x/PlendaWidgets", Case::unavailable},  // the scheme is looked at first
      {"plenda", "/x/Plenda.app/Contents/PlugIns/PlendaWidgets.bundle", Case::launchFailed},
      {"plenda", "/x/Plenda/Contents/PlugIns/PlendaWidgets.appex", Case::launchFailed},
      {"plenda", "/x/Plenda.APP/Contents/PlugIns/PlendaWidgets.appex", Case::launchFailed},
      {"plenda", "PlendaWidgets.appex", Case::launchFailed},
      {"plen da", "/x/Plenda.app/Contents/PlugIns/PlendaWidgets.appex", Case::launchFailed},
  };
  for (const auto& c : cases) {
    // Stands in for the fixture's bundle during this pass only.
    ScopedMainBundle bundle("group.test.plenda", c.scheme, c.bundle);
    EXPECT_EQ(commandErrorOf([&] { WidgetCommandTransport::hostURLs(requestId, "/action"); }), c.error) << c.bundle;
  }
}

TEST_F(CommandTransport, OpensTheHostInTheBackgroundAndNotesAFailedLaunch) {
  // The URL and the path reach the workspace just as given; this step does not look at the
  // application on disk.
  auto observation = WidgetCommandTransport::openHost("plenda://widget/action?request=x", "/a/Plenda.app", workspace);
  EXPECT_FALSE(observation->failed);
  const auto requests = workspace.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].urls, std::vector<std::string>{"plenda://widget/action?request=x"});
  EXPECT_EQ(requests[0].application, "/a/Plenda.app");
  // The host must not come to the front, enter the recent items or prompt the user, and a running
  // copy from another place must not be used instead of the application named.
  EXPECT_FALSE(requests[0].configuration.activates);
  EXPECT_FALSE(requests[0].configuration.addsToRecentItems);
  EXPECT_FALSE(requests[0].configuration.promptsUserIfNeeded);
  EXPECT_FALSE(requests[0].configuration.allowsRunningApplicationSubstitution);

  workspace.setAnswer(FakeWorkspace::Answer::failed);
  observation = WidgetCommandTransport::openHost("plenda://x", "/a/Plenda.app", workspace);
  // A failed launch is recorded in the observation and not thrown, which lets the caller go on
  // waiting for an answer.
  EXPECT_TRUE(observation->failed);
}

TEST_F(CommandTransport, ReadsOnlyAUsableResultForTheRequest) {
  // No file gives an empty optional, meaning keep waiting. An entry that is there but cannot be
  // used throws rejected, which ends the command.
  EXPECT_FALSE(WidgetCommandTransport::result(resultFile(), requestId));
  fs::create_directories(folder("action-results"));
  fs::create_symlink(folder("nowhere.json"), resultFile());
  EXPECT_FALSE(WidgetCommandTransport::result(resultFile(), requestId));  // a dangling link: no answer yet
  fs::remove(resultFile());

  writeResult("rejected", "满了");
  EXPECT_EQ(WidgetCommandTransport::result(resultFile(), requestId)->message, "满了");

  const auto valid = dumpJSON(JSONValue::Object{{"requestId", requestId}, {"status", "handled"}});
  // Besides a wrong id, an unknown status and broken JSON, a file of 8193 bytes, a folder and a
  // link to a perfectly valid file are refused. The padding is spaces, which JSON allows at the
  // end, so the size alone makes that entry unusable.
  const std::vector<std::function<void()>> unusable = {
      [&] {
        writeFile(resultFile(), dumpJSON(JSONValue::Object{{"requestId", "other"}, {"status", "handled"}}));
      },
      [&] { writeResult("done"); },
      [&] { writeResult("Handled"); },
      [&] { writeFile(resultFile(), "{\"requestId\":"); },
      [&] { writeFile(resultFile(), ""); },
      [&] { writeFile(resultFile(), valid + std::string(8193 - valid.size(), ' ')); },
      [&] { fs::create_directory(resultFile()); },
      [&] {
        writeFile(folder("valid.json"), valid);
        fs::create_symlink(folder("valid.json"), resultFile());
      },
  };
  for (std::size_t i = 0; i < unusable.size(); ++i) {
    // The entry before may have left a folder or a link, so whatever is there goes first. A
    // failure prints the index, counted from 0: 6 is the folder and 7 the link.
    fs::remove_all(resultFile());
    unusable[i]();
    EXPECT_EQ(commandErrorOf([&] { WidgetCommandTransport::result(resultFile(), requestId); }), Case::rejected) << i;
  }
  fs::remove_all(resultFile());
  // One byte fewer than the refused text, and the same content is accepted.
  writeFile(resultFile(), valid + std::string(8192 - valid.size(), ' '));
  EXPECT_EQ(WidgetCommandTransport::result(resultFile(), requestId)->status, "handled");
}

TEST_F(CommandTransport, AResultAlreadyThereIsTakenWithoutAnyPause) {
  writeResult("handled");
  EXPECT_EQ(submit().status, "handled");
  // The first look comes before the first sleep.
  EXPECT_TRUE(clock.sleeps().empty());
  // The request is still on disk after success, byte for byte the record's own encoding.
  EXPECT_EQ(plenda::WidgetCompletionRequest(request).jsonValue().dump(), readFile(requestFile()));
  // The host is asked to open even though the answer was already waiting, because the launch
  // precedes the first look.
  ASSERT_EQ(workspace.requests().size(), 1u);
  EXPECT_EQ(workspace.requests()[0].urls[0], "plenda://widget/action?request=" + requestId);
}

TEST_F(CommandTransport, LooksEvery150MillisecondsUntilTheHostAnswers) {
  answerAt(1000 * kMs, "handled");
  EXPECT_EQ(submit().status, "handled");
  // Six pauses reach 900 ms, short of the answer at 1000; the seventh ends at 1050 and the next
  // look finds it.
  EXPECT_EQ(clock.sleeps(), std::vector<std::uint64_t>(7, 150 * kMs));  // answered at 1.05 s
}

TEST_F(CommandTransport, AHostRejectionEndsWithItsMessageWhenItCanBeShown) {
  answerAt(300 * kMs, "rejected", "这条待办已在别处删除");
  EXPECT_EQ(submitMessage(), "这条待办已在别处删除");
  fs::remove(resultFile());
  // The clock already stands at 300 ms, so this answer is written after the first pause of the
  // second command. Its 200 characters exceed the 160 that may be shown.
  answerAt(300 * kMs, "rejected", std::string(200, 'x'));
  EXPECT_EQ(submitMessage(), WidgetCommandError::kRejectedText);
  fs::remove(resultFile());
  answerAt(300 * kMs, "rejected");
  EXPECT_EQ(submitMessage(), WidgetCommandError::kRejectedText);
}

TEST_F(CommandTransport, AnUnusableResultEndsTheCommandAtOnce) {
  clock.afterSleep = [this](FakeTaskClock& c) {
    if (c.elapsed() >= 300 * kMs) writeResult("maybe");
  };
  EXPECT_EQ(submitMessage(), WidgetCommandError::kRejectedText);
  // Two pauses and no more: an unusable file is not given time to become a good one.
  EXPECT_EQ(clock.elapsed(), 300 * kMs);
}

TEST_F(CommandTransport, WithoutAnAnswerTheBudgetEndsAfterTwelveSeconds) {
  EXPECT_EQ(submitError(), Case::timeout);
  EXPECT_EQ(clock.elapsed(), 12'000 * kMs);
  // 80 pauses of 150 ms make exactly 12,000 ms.
  EXPECT_EQ(clock.sleeps().size(), 80u);
  EXPECT_TRUE(fs::exists(requestFile()));  // the host's to clear
}

TEST_F(CommandTransport, ALaunchReportedFailedGivesTheLaunchTextOnlyWhenTheBudgetRunsOut) {
  workspace.setAnswer(FakeWorkspace::Answer::failed);
  // The launch failed at the start, yet the whole budget is spent first; the failure only decides
  // which error is given at its end.
  EXPECT_EQ(submitError(), Case::launchFailed);
  EXPECT_EQ(clock.elapsed(), 12'000 * kMs);

  // A host that answers anyway wins.
  requestId = platform::foundation::randomUUIDString();
  request.requestId = requestId;
  // The clock keeps its 12 s from the first command, so the answer is set relative to now. The
  // workspace still reports a failed launch.
  answerAt(clock.elapsed() + 450 * kMs, "handled");
  EXPECT_EQ(submit().status, "handled");
}

TEST_F(CommandTransport, TheBudgetIsJudgedBeforeEveryLook) {
  // 11,850 ms is the end of the 79th pause, the last look the budget allows.
  answerAt(11'850 * kMs, "handled");
  EXPECT_EQ(submit().status, "handled");

  requestId = platform::foundation::randomUUIDString();
  request.requestId = requestId;
  const auto start = clock.elapsed();
  answerAt(start + 12'000 * kMs, "handled");  // there at the look that the budget forbids
  EXPECT_EQ(submitError(), Case::timeout);
  // The result was there, so the timeout shows that the budget is checked before the file.
  EXPECT_TRUE(fs::exists(resultFile()));
}

TEST_F(CommandTransport, CancellationDuringAPauseEndsTheCommand) {
  clock.afterSleep = [this](FakeTaskClock& c) {
    if (c.elapsed() >= 450 * kMs) context.cancellation.cancel();
  };
  // Cancellation keeps its own exception type and is not turned into a command error.
  EXPECT_THROW(submit(), platform::foundation::CancellationError);
  EXPECT_EQ(clock.elapsed(), 450 * kMs);
}

TEST_F(CommandTransport, ChecksComeInOrderAndNothingIsWrittenWhenOneFails) {
  {  // No container, and no host either: the container is looked up first.
    // This path alone would give launchFailed, so unavailable shows that the container came first.
    ScopedMainBundle bundle("group.missing", "plenda", "/x/PlendaWidgets");
    EXPECT_EQ(submitError(), Case::unavailable);
  }
  {
    ScopedMainBundle bundle("group.test.plenda", "", "/x/Plenda.app/Contents/PlugIns/PlendaWidgets.appex");
    EXPECT_EQ(submitError(), Case::unavailable);
  }
  {
    ScopedMainBundle bundle("group.test.plenda", "plenda", "/x/Plenda.app/Contents/PlugIns/PlendaWidgets");
    EXPECT_EQ(submitError(), Case::launchFailed);
  }
  // The host checks precede the write, so not even the folder has been created yet.
  EXPECT_FALSE(fs::exists(folder("actions")));
  // With a valid bundle again, a plain file in the folder's place makes the write itself fail.
  writeFile(folder("actions"), "not a folder");
  EXPECT_EQ(submitError(), Case::writeFailed);
  // The request must be on disk before the host is opened, so a failed write means no launch.
  EXPECT_TRUE(workspace.requests().empty());
  EXPECT_TRUE(clock.sleeps().empty());
}

// A host application that another user could change is not opened, and no
// request is left for it. The widget shows that the launch failed; why goes
// to standard error, which the widget service writes to its log.
TEST_F(CommandTransport, AHostAnotherUserCouldChangeIsNotOpenedAndSaysWhy) {
  // 0757 lets others write to the folder that holds the executable. The application folder itself
  // is left alone, so the check has to follow the whole path down to the executable.
  fs::permissions(application / "Contents/MacOS", fs::perms(0757));
  ::testing::internal::CaptureStderr();
  const auto error = submitError();
  const auto said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(error, Case::launchFailed);
  EXPECT_EQ(said, "the application " + (application / "Contents/MacOS/Plenda").string() +
                      " is reached through " + (application / "Contents/MacOS").string() +
                      ", which is writable by others (mode 0757) and is not sticky; every folder "
                      "and link on its way must be root's or this user's, and no folder on it "
                      "writable by others unless sticky\n");
  EXPECT_TRUE(workspace.requests().empty());
  EXPECT_FALSE(fs::exists(folder("actions")));
  EXPECT_TRUE(clock.sleeps().empty());
}

// The launch completion runs on another thread: while the command waits, and
// after it has returned.
TEST_F(CommandTransport, ALateLaunchCompletionIsSafeWhileWaitingAndAfterTheCommandEnded) {
  // The fake holds the completion back until completeLater is called, here from the other thread.
  workspace.setAnswer(FakeWorkspace::Answer::later);
  std::atomic<bool> delivered{false};
  std::thread completer([&] {
    while (workspace.requests().empty()) std::this_thread::yield();
    workspace.completeLater(false);
    delivered.store(true, std::memory_order_relaxed);
  });
  // From 11,850 ms on the hook waits until the completion has been delivered, so the failure is
  // recorded before the budget is judged at 12,000 ms, however the threads are scheduled.
  clock.afterSleep = [&](FakeTaskClock& c) {
    // Only a relaxed flag ties the threads here, so the flag's lock alone
    // must order the completion's write before the command's read.
    if (c.elapsed() >= 11'850 * kMs) {
      while (!delivered.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
  };
  EXPECT_EQ(submitError(), Case::launchFailed);
  completer.join();

  requestId = platform::foundation::randomUUIDString();
  request.requestId = requestId;
  clock.afterSleep = nullptr;
  // With the result in place, submit returns at once while its launch is still unanswered.
  writeResult("handled");
  EXPECT_EQ(submit().status, "handled");
  // The completion now arrives with no command waiting, so the observation it writes to has to
  // outlive the submit that made it.
  std::thread late([&] { workspace.completeLater(false); });
  late.join();
}

// The container's folders replaced by links to folders elsewhere, each
// holding a file of its own: whatever writes or reads the container goes
// through none of them.
class LinkedContainerFolders : public CommandTransport {
 protected:
  // The base fixture has already set up the container, and the member declared below is
  // constructed before this body runs, so both ends of each link exist. The kept file proves that
  // a listing really shows the folder outside.
  LinkedContainerFolders() {
    for (const char* name : {"actions", "action-results", "list-selections"}) {
      fs::create_directories(elsewhere / name);
      writeFile(elsewhere / name / "keep.txt", "kept");
      fs::create_directory_symlink(elsewhere / name, folder(name));
    }
  }
  std::vector<std::string> entriesElsewhere(const char* name) const { return folderEntries(elsewhere / name); }

  TemporaryDirectory elsewhere;
};

TEST_F(LinkedContainerFolders, NothingIsWrittenOrReadThroughThem) {
  // A result waiting where the link leads is never taken as the host's.
  writeFile(elsewhere / "action-results" / (requestId + ".json"),
            dumpJSON(JSONValue::Object{{"requestId", requestId}, {"status", "handled"}}));
  EXPECT_EQ(submitError(), Case::writeFailed);
  // The linked folder is refused at the write, before the host would be opened.
  EXPECT_TRUE(workspace.requests().empty());
  EXPECT_EQ(entriesElsewhere("actions"), std::vector<std::string>{"keep.txt"});
  // Given the container as well, the read also refuses a linked folder on the way to the file. The
  // answer is rejected and not empty, so a command would not go on waiting.
  EXPECT_EQ(commandErrorOf([&] { WidgetCommandTransport::result(resultFile(), requestId, container.container()); }),
            Case::rejected);

  // The account is valid here, so only the linked folder can make this write fail.
  EXPECT_EQ(commandErrorOf([&] { WidgetCommandTransport::requestList("inbox", kAccountKey, clock); }),
            Case::writeFailed);
  EXPECT_EQ(entriesElsewhere("list-selections"), std::vector<std::string>{"keep.txt"});

  // The snapshot itself, a link to a valid one, is no snapshot.
  fs::rename(folder("snapshot.json"), elsewhere / "snapshot.json");
  fs::create_symlink(elsewhere / "snapshot.json", folder("snapshot.json"));
  EXPECT_FALSE(plenda::WidgetSnapshotStore::load(kNow));
}

}  // namespace
