#include "platform/widgetd/extension_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "platform/foundation/process_spawn.h"
#include "tests/support/process.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace std::chrono_literals;
using platform::widgetd::ExtensionCommand;
using platform::widgetd::ExtensionOutcome;
using platform::widgetd::runExtensionCommand;
using platform::widgetd::StopSignal;
using plenda::testing::readFile;
using plenda::testing::replaceFile;
using plenda::testing::TemporaryDirectory;
using plenda::testing::waitUntil;
using End = ExtensionOutcome::End;

class ExtensionProcess : public ::testing::Test {
 protected:
  // An executable shell script standing in for an extension; one that an
  // earlier request left running keeps the script it was started with.
  ExtensionCommand script(const std::string& body, std::chrono::milliseconds limit = 10s) {
    const auto path = dir / "extension";
    replaceFile(path, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return ExtensionCommand{path, {"timeline", "--kind", "K"}, {}, limit};
  }
  // Whether the process runs (a killed one may stay a zombie until reaped).
  static bool alive(const std::string& pidText) {
    if (pidText.empty()) return false;
    const auto stat = readFile("/proc/" + std::to_string(std::stoi(pidText)) + "/stat");
    const auto state = stat.find(") ");
    return state != std::string::npos && stat[state + 2] != 'Z' && stat[state + 2] != 'X';
  }

  TemporaryDirectory dir;
  StopSignal stop;
};

TEST_F(ExtensionProcess, CollectsTheAnswerAndTheExitStatus) {
  auto command = script(R"(echo "$@"; echo "now=$PLATFORM_NOW" ; echo oops >&2; exit 3)");
  command.environment = {{"PLATFORM_NOW", "1768449600.250000"}};
  const auto outcome = runExtensionCommand(command, stop);
  EXPECT_EQ(outcome.end, End::exited);
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.out, "timeline --kind K\nnow=1768449600.250000\n");
  EXPECT_EQ(outcome.problem, "timeline failed with exit status 3: oops");
  EXPECT_TRUE(runExtensionCommand(script("echo '{}'"), stop).succeeded());
}

TEST_F(ExtensionProcess, KillsAHangingRequestWithEverythingItStartedAtTheLimit) {
  // The request starts a helper in its own group and then hangs.
  const auto command =
      script("sleep 30 & echo $! > '" + (dir / "helper").string() + "'; sleep 30", 300ms);
  const auto started = std::chrono::steady_clock::now();
  const auto outcome = runExtensionCommand(command, stop);
  // Killed at the limit, not when its sleep of 30 s would have ended.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
  EXPECT_EQ(outcome.end, End::timedOut);
  EXPECT_EQ(outcome.problem, "timeline took longer than 0.3 s and was killed");
  const auto helper = readFile(dir / "helper");
  EXPECT_TRUE(waitUntil([&] { return !alive(helper); })) << "the helper outlived its request";
}

TEST_F(ExtensionProcess, KillsWhatARequestLeftBehindWhenItEnds) {
  const auto command =
      script("sleep 30 & echo $! > '" + (dir / "helper").string() + "'; echo done");
  const auto outcome = runExtensionCommand(command, stop);
  EXPECT_TRUE(outcome.succeeded());
  EXPECT_EQ(outcome.out, "done\n");
  const auto helper = readFile(dir / "helper");
  EXPECT_TRUE(waitUntil([&] { return !alive(helper); }));
}

TEST_F(ExtensionProcess, ReportsCrashesTooMuchOutputAndStartFailures) {
  const auto crashed = runExtensionCommand(script("kill -SEGV $$"), stop);
  EXPECT_EQ(crashed.end, End::signalled);
  EXPECT_EQ(crashed.status, SIGSEGV);
  EXPECT_EQ(crashed.problem.rfind("timeline crashed (signal 11", 0), 0u) << crashed.problem;

  auto chatty = script("yes");
  chatty.outputLimit = 100000;
  const auto flooded = runExtensionCommand(chatty, stop);
  EXPECT_EQ(flooded.end, End::tooMuchOutput);
  EXPECT_LE(flooded.out.size(), chatty.outputLimit + 1);

  const auto missing = runExtensionCommand(ExtensionCommand{dir / "none", {"kinds"}, {}, 1s}, stop);
  EXPECT_EQ(missing.end, End::notStarted);
  EXPECT_EQ(missing.problem,
            "cannot start " + (dir / "none").string() + ": No such file or directory");
}

// No time limit overflows the deadline: a longer one than the clock can
// reach never comes, one below zero has come already.
TEST_F(ExtensionProcess, NoTimeLimitOverflows) {
  for (const auto limit :
       {std::chrono::milliseconds::max(), std::chrono::milliseconds(9223372036854700),
        std::chrono::milliseconds(86400000)}) {
    const auto outcome = runExtensionCommand(script("echo ok", limit), stop);
    EXPECT_TRUE(outcome.succeeded()) << limit.count() << ": " << outcome.problem;
  }
  for (const auto limit : {std::chrono::milliseconds::min(), std::chrono::milliseconds(-1),
                           std::chrono::milliseconds(0)}) {
    const auto outcome = runExtensionCommand(script("sleep 30", limit), stop);
    EXPECT_EQ(outcome.end, End::timedOut) << limit.count();
  }
}

// The request's process dies with the thread that started it, and so with
// the service, however it dies: nothing of a request outlives a kill -9.
TEST_F(ExtensionProcess, ARequestDiesWithItsStarter) {
  const auto pidFile = dir / "pid";
  const auto sleeper = script("echo $$ > '" + pidFile.string() + "'; exec sleep 30");
  std::pair<pid_t, int> started{};
  platform::foundation::SpawnOptions options{
      platform::foundation::SpawnOptions::Detachment::processGroup};
  options.endsWithStarter = true;
  std::thread starter([&] {
    started = platform::foundation::spawnProcess(sleeper.executable, {sleeper.executable.string()},
                                                 {}, options);
  });
  starter.join();  // the starting thread is gone
  ASSERT_EQ(started.second, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(started.first, &status, 0), started.first);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  // Started from a thread that stays, it runs as long as it likes; and a
  // start that fails says why.
  std::filesystem::remove(pidFile);
  const auto [pid, error] = platform::foundation::spawnProcess(
      sleeper.executable, {sleeper.executable.string()}, {}, options);
  ASSERT_EQ(error, 0);
  ASSERT_TRUE(waitUntil([&] { return readFile(pidFile).ends_with('\n'); }));
  EXPECT_EQ(std::stoi(readFile(pidFile)), pid);
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(alive(std::to_string(pid)));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  std::filesystem::permissions(sleeper.executable, std::filesystem::perms::owner_read);
  EXPECT_EQ(platform::foundation::spawnProcess(sleeper.executable, {"x"}, {}, options),
            (std::pair<pid_t, int>{0, EACCES}));
}

TEST_F(ExtensionProcess, TheStopSignalEndsARunningRequest) {
  const auto command = script("sleep 30");
  std::thread raiser([this] {
    std::this_thread::sleep_for(100ms);
    stop.raise();
  });
  const auto outcome = runExtensionCommand(command, stop);
  raiser.join();
  EXPECT_EQ(outcome.end, End::stopped);
  EXPECT_EQ(runExtensionCommand(script("echo late"), stop).end,
            End::stopped);  // and every later one
}

}  // namespace
