#include "platform/widgetd/extension_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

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
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  EXPECT_EQ(outcome.end, End::timedOut);
  EXPECT_EQ(outcome.problem, "timeline took longer than 0.3 s and was killed");
  const auto helper = readFile(dir / "helper");
  EXPECT_TRUE(waitUntil([&] { return !alive(helper); }, 2000)) << "the helper outlived its request";
}

TEST_F(ExtensionProcess, KillsWhatARequestLeftBehindWhenItEnds) {
  const auto command =
      script("sleep 30 & echo $! > '" + (dir / "helper").string() + "'; echo done");
  const auto outcome = runExtensionCommand(command, stop);
  EXPECT_TRUE(outcome.succeeded());
  EXPECT_EQ(outcome.out, "done\n");
  const auto helper = readFile(dir / "helper");
  EXPECT_TRUE(waitUntil([&] { return !alive(helper); }, 2000));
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
