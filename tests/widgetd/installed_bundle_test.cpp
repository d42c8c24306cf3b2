// widgetd judging the bundles it installs and starts, as a process: every
// problem of a bundle is one line of refusal, never a hang or an abort, and a
// stop signal ends the service at any point of its start.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

#include "tests/support/reply.h"
#include "tests/support/user_database.h"
#include "tests/widgetd/widget_service_fixture.h"

namespace plenda::testing {
namespace {

namespace fs = std::filesystem;
using platform::foundation::JSONValue;

class InstalledBundles : public StubServiceFixture {
 protected:
  InstalledBundles() { setScript(JSONValue::Object{}); }

  // How many of the stub's requests of that name have started.
  int started(const std::string& request) const {
    const auto all = requests();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const JSONValue& noted) {
      const auto* name = noted.find("request");
      const auto* event = noted.find("event");
      return name && name->string() && *name->string() == request && event && event->string() &&
             *event->string() == "start";
    }));
  }
  // The service, started and waited for (its status answering) within the
  // bound; a service that hangs or dies on the way fails the test, and is
  // killed when the test ends.
  std::unique_ptr<RunningProcess> startWithin(const std::vector<std::string>& arguments) const {
    std::vector<std::string> run{"run"};
    run.insert(run.end(), arguments.begin(), arguments.end());
    auto process = std::make_unique<RunningProcess>(WIDGETD_EXECUTABLE, run, environment());
    const bool answering = waitUntil(
        [&] { return process->hasEnded() || answersStatusWithin(std::chrono::seconds(5)); });
    EXPECT_TRUE(answering && !process->hasEnded()) << "the service did not start";
    if (process->hasEnded()) ADD_FAILURE() << process->wait().err;
    return process;
  }
  // SIGTERM, then its status and log once it ended within the bound.
  static ProcessResult stop(RunningProcess& process) {
    process.signal(SIGTERM);
    EXPECT_TRUE(waitUntil([&] { return process.hasEnded(); })) << "the service did not stop";
    return process.hasEnded() ? process.wait() : ProcessResult{};
  }
};

// A bundle is judged whole at install: its Info.plist read only when it is a
// regular file of at most 1 MiB, opened without blocking; every folder and
// file in it root's or the user's and writable by no one else; no link in
// it; a script's interpreter judged as the script is. Each problem is one
// line that refuses the bundle, and the service goes on with the others.
TEST_F(InstalledBundles, RefusesInOneLineWhatItCannotShowSoundAndServesTheRest) {
  const auto good = installStubExtension(dir.path(), "test.good", "Good");
  std::map<std::string, std::string> refusals;  // by the bundle's path
  const auto add = [&](const std::string& name, const std::function<std::string(const fs::path&)>& spoil) {
    const auto appex = installStubExtension(dir.path(), "test." + name, name);
    refusals[appex.string()] = spoil(appex);
  };
  const auto plistFile = [](const fs::path& appex) {
    return "the bundle's file " + (appex / "Contents/Info.plist").string();
  };
  const std::string everything =
      "; everything in it must be root's or this user's and writable by no one else";
  add("Fifo", [&](const fs::path& appex) {
    fs::remove(appex / "Contents/Info.plist");
    EXPECT_EQ(::mkfifo((appex / "Contents/Info.plist").c_str(), 0644), 0);
    return plistFile(appex) + " is not a regular file";
  });
  add("Zero", [&](const fs::path& appex) {
    fs::remove(appex / "Contents/Info.plist");
    fs::create_symlink("/dev/zero", appex / "Contents/Info.plist");
    return plistFile(appex) + " is not a regular file";
  });
  add("Huge", [&](const fs::path& appex) {
    EXPECT_EQ(::truncate((appex / "Contents/Info.plist").c_str(), 2LL << 30), 0);
    return plistFile(appex) + " is larger than 1 MiB";
  });
  add("Linked", [&](const fs::path& appex) {
    fs::create_directory_symlink("/usr/share", appex / "Contents/Resources");
    return "the extension bundle " + appex.string() + " holds " +
           (appex / "Contents/Resources").string() +
           ", which is a symbolic link; it may hold folders and regular files alone";
  });
  // A script whose interpreter lies in a folder another user could change.
  const auto interpretedFrom = [&](const fs::path& folder, const std::string& which) {
    fs::copy_file("/bin/sh", folder / "sh");
    return [folder, which](const fs::path& appex) {
      const auto executable = appex / "Contents/MacOS" / appex.stem();
      replaceFile(executable, "#!" + (folder / "sh").string() + "\nexit 0\n");
      fs::permissions(executable, fs::perms(0755));
      return "the bundle's file " + executable.string() + " is a script, and the interpreter " +
             (folder / "sh").string() + " is reached through " + folder.string() + ", which " +
             which +
             "; every folder and link on its way must be root's or this user's, and no folder "
             "on it writable by others unless sticky";
    };
  };
  fs::create_directories(dir / "open");
  fs::permissions(dir / "open", fs::perms(0777));
  add("Interpreted", interpretedFrom(dir / "open", "is writable by its group and others (mode "
                                                   "0777) and is not sticky"));
  // The drawing module's folder, writable by a group the user shares (left
  // out, and said so on the output, when the test has no group of others).
  if (fs::create_directories(dir / "probe"); giveSharedGroupOrLeaveOut(dir / "probe", "Shared")) {
    add("Shared", [&](const fs::path& appex) {
      const auto frameworks = appex / "Contents/Frameworks";
      fs::create_directories(frameworks);
      writeFile(frameworks / "PlatformDrawing.so", "");
      EXPECT_TRUE(giveSharedGroup(frameworks));
      EXPECT_EQ(::chmod(frameworks.c_str(), 02775), 0);
      return "the extension bundle " + appex.string() + " holds " + frameworks.string() +
             ", which is writable by its group (mode 2775)" + everything;
    });
  }
  if (::geteuid() == 0) {
    // Another user's drawing module, and another user's interpreter.
    add("Foreign", [&](const fs::path& appex) {
      const auto module = appex / "Contents/Frameworks/PlatformDrawing.so";
      writeFile(module, "");
      EXPECT_EQ(::chown(module.c_str(), 65534, 65534), 0);
      return "the extension bundle " + appex.string() + " holds " + module.string() +
             ", which belongs to another user (uid 65534, not 0)" + everything;
    });
    makeFolders(dir / "theirs");
    add("Theirs", interpretedFrom(dir / "theirs", "belongs to another user (uid 65534)"));
    EXPECT_EQ(::chown((dir / "theirs").c_str(), 65534, 65534), 0);
  }

  std::vector<std::string> arguments{good.string()};
  for (const auto& [path, refusal] : refusals) arguments.push_back(path);
  const auto widgetService = startWithin(arguments);
  if (HasFailure()) return;
  std::map<std::string, std::string> problems;
  const auto status = answer({"status"});
  for (const auto& extension : items(at(status, {"extensions"}))) {
    const auto* installed = extension.find("installed");
    const auto* problem = extension.find("problem");
    problems[textAt(extension, {"path"})] =
        installed && installed->boolean() == true ? "installed"
        : problem && problem->string()            ? *problem->string()
                                                  : "";
  }
  EXPECT_EQ(problems[good.string()], "installed");
  EXPECT_EQ(started("kinds"), 1) << "a refused bundle ran";
  const auto log = stop(*widgetService).err;
  for (const auto& [path, refusal] : refusals) {
    SCOPED_TRACE(path);
    EXPECT_EQ(problems[path], refusal);
    EXPECT_NE(log.find("widgetd: cannot install " + path + ": " + refusal + "\n"),
              std::string::npos)
        << log;
  }
}

// SIGINT and SIGTERM stop the service at any point of its start: here while
// it waits for an extension's first request, which would take a day.
TEST_F(InstalledBundles, AStopSignalEndsTheServiceWhileItStarts) {
  const auto appex = installStubExtension(dir.path());
  setScript(JSONValue::Object{{"hang", JSONValue::Array{"kinds"}}});
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const int before = started("kinds");
    RunningProcess starting(WIDGETD_EXECUTABLE, {"run", "--time-limit", "86400", appex.string()},
                           environment());
    ASSERT_TRUE(waitUntil([&] { return started("kinds") > before; }));
    starting.signal(signal);
    ASSERT_TRUE(waitUntil([&] { return starting.hasEnded(); })) << "the service did not stop";
    const auto ended = starting.wait();
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
    EXPECT_NE(ended.err.find("widgetd: stopped\n"), std::string::npos) << ended.err;
  }
}

}  // namespace
}  // namespace plenda::testing
