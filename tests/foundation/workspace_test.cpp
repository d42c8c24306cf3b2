#include "platform/foundation/workspace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <sstream>

#include "tests/support/process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/user_database.h"

namespace {

namespace fs = std::filesystem;
using platform::foundation::OpenConfiguration;
using platform::foundation::RunningApplication;
using platform::foundation::Workspace;
using namespace plenda::testing;

// An application that notes how it was started: its arguments, its standard
// streams, its session, the activation tokens it was given, whether the
// descriptor named in its URL ("...fd=N") reached it, and its blocked signals.
// Started from the descriptor that was judged, a script is $0 "/dev/fd/N",
// which leads to the file.
constexpr const char* kRecorder = R"sh(#!/bin/sh
out="$(dirname "$(readlink -f "$0")")/../../../launched"
fd=${1##*fd=}
# Looked at before anything is redirected here.
streams="$(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) $(readlink /proc/$$/fd/2)"
[ -e /proc/$$/fd/$fd ] && inherited=inherited || inherited=closed
blocked=$(sed -n 's/^SigBlk:[[:space:]]*//p' /proc/$$/status)
{
  echo "$#"
  echo "$1"
  echo "$streams"
  [ "$(cut -d' ' -f6 /proc/$$/stat)" = "$$" ] && echo own-session || echo shared-session
  echo "${DESKTOP_STARTUP_ID-none}"
  echo "${XDG_ACTIVATION_TOKEN-none}"
  echo "$inherited"
  echo "$blocked"
} > "$out.tmp" && mv "$out.tmp" "$out"
)sh";

struct Launched {
  std::optional<RunningApplication> application;
  std::error_code error;
};

Launched openAndWait(const std::vector<std::string>& urls, const fs::path& app,
                     const OpenConfiguration& configuration) {
  std::promise<Launched> promise;
  auto future = promise.get_future();
  Workspace::shared().open(urls, app, configuration,
                           [&promise](std::optional<RunningApplication> application, std::error_code error) {
                             promise.set_value({std::move(application), error});
                           });
  EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  return future.get();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

class WorkspaceLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    app = dir / "Recorder.app";
    writeFile(app / "Contents/MacOS/Recorder", kRecorder);
    fs::permissions(app / "Contents/MacOS/Recorder", fs::perms::owner_all);
    environment.set("DESKTOP_STARTUP_ID", "startup-1");
    environment.set("XDG_ACTIVATION_TOKEN", "token-1");
  }

  std::vector<std::string> launch(const OpenConfiguration& configuration) {
    // A descriptor without close-on-exec that the application must not get.
    const int leaked = ::open("/dev/null", O_RDONLY);
    // A shell reading the URL would run the touch.
    const std::string url =
        "test://widget/x?q=$(touch${IFS}" + (dir / "pwned").string() + ");`id`&fd=" + std::to_string(leaked);
    // The caller blocks a signal, as the extension blocks SIGINT and SIGTERM
    // for its signal thread; the application must not inherit that.
    sigset_t blocked;
    sigset_t saved;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &saved);
    const auto launched = openAndWait({url}, app, configuration);
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    ::close(leaked);
    EXPECT_TRUE(launched.application);
    EXPECT_FALSE(launched.error);
    if (launched.application) {
      EXPECT_GT(launched.application->processIdentifier, 0);
      EXPECT_EQ(launched.application->bundleURL, app);
    }
    EXPECT_TRUE(waitUntil([&] { return fs::exists(dir / "launched"); }));
    auto seen = lines(readFile(dir / "launched"));
    seen.push_back(url);
    return seen;
  }

  TemporaryDirectory dir;
  ScopedEnvironment environment;
  fs::path app;
};

TEST_F(WorkspaceLaunch, StartsTheBundleExecutableDetachedWithTheURLAsItsOnlyArgument) {
  OpenConfiguration background;
  background.activates = false;
  const auto seen = launch(background);
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen[0], "1");
  EXPECT_EQ(seen[1], seen[8]);  // exactly as given: no shell ever read it
  EXPECT_EQ(seen[2], "/dev/null /dev/null /dev/null");
  EXPECT_EQ(seen[3], "own-session");
  EXPECT_EQ(seen[4], "none");  // a background open hands over no activation token
  EXPECT_EQ(seen[5], "none");
  EXPECT_EQ(seen[6], "closed");
  EXPECT_EQ(seen[7], "0000000000000000");
  EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST_F(WorkspaceLaunch, AnActivatingOpenPassesTheActivationTokensOn) {
  const auto seen = launch(OpenConfiguration{});
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen[4], "startup-1");
  EXPECT_EQ(seen[5], "token-1");
}

TEST(Workspace, ReportsAnApplicationThatCannotStart) {
  TemporaryDirectory dir;
  // No executable at all, and one that may not be run.
  auto launched = openAndWait({"test://x"}, dir / "Missing.app", {});
  EXPECT_FALSE(launched.application);
  EXPECT_EQ(launched.error, std::errc::no_such_file_or_directory);

  writeFile(dir / "Locked.app/Contents/MacOS/Locked", "#!/bin/sh\n");
  fs::permissions(dir / "Locked.app/Contents/MacOS/Locked", fs::perms::owner_read | fs::perms::owner_write);
  launched = openAndWait({"test://x"}, dir / "Locked.app", {});
  EXPECT_FALSE(launched.application);
  EXPECT_TRUE(launched.error);
}

// An application that another user could change is not started: its
// executable and every folder on its way are judged before each start.
TEST_F(WorkspaceLaunch, StartsNoApplicationAnotherUserCouldChange) {
  const ScopedUserDatabase users;  // no group is anyone's own: its members are others
  fs::permissions(app / "Contents", fs::perms(0777));
  EXPECT_EQ(platform::foundation::applicationRefusal(app),
            "the application " + (app / "Contents/MacOS/Recorder").string() + " is reached through " +
                (app / "Contents").string() +
                ", which is writable by its group and others (mode 0777) and is not sticky; every folder and "
                "link on its way must be root's or this user's, and no folder on it writable by others unless "
                "sticky");
  const auto launched = openAndWait({"test://x"}, app, {});
  EXPECT_FALSE(launched.application);
  EXPECT_EQ(launched.error, std::errc::permission_denied);
  EXPECT_FALSE(fs::exists(dir / "launched"));

  fs::permissions(app / "Contents", fs::perms(0755));
  fs::permissions(app / "Contents/MacOS/Recorder", fs::perms(0775));
  EXPECT_EQ(openAndWait({"test://x"}, app, {}).error, std::errc::permission_denied);
  fs::permissions(app / "Contents/MacOS/Recorder", fs::perms::owner_all);
  EXPECT_FALSE(platform::foundation::applicationRefusal(app));
}

TEST(Workspace, TheExecutableIsNamedAfterTheBundle) {
  EXPECT_EQ(platform::foundation::applicationExecutable("/a/Plenda.app"), "/a/Plenda.app/Contents/MacOS/Plenda");
}

}  // namespace
