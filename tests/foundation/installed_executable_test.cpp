#include "platform/foundation/installed_executable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"
#include "tests/support/user_database.h"

namespace {

namespace fs = std::filesystem;
using platform::foundation::installedExecutableRefusal;
using platform::foundation::JudgedExecutable;
using platform::foundation::SpawnOptions;
using plenda::testing::makeFolders;
using plenda::testing::readFile;
using plenda::testing::ScopedUserDatabase;
using plenda::testing::TemporaryDirectory;
using plenda::testing::writeExecutable;
using plenda::testing::writeFile;

// "<dir>/<name>.app" with the executable "Contents/MacOS/<name>" holding
// `contents`, everything this user's and writable by no one else.
fs::path makeApplication(const fs::path& dir, const std::string& name, const std::string& contents) {
  const auto app = dir / (name + ".app");
  writeExecutable(app / "Contents/MacOS" / name, contents);
  return app;
}

std::optional<std::string> refusal(const fs::path& app, JudgedExecutable& judged) {
  return installedExecutableRefusal({"the application", "the application"}, app,
                                    app / "Contents/MacOS" / app.stem(), judged);
}

// A script's interpreter is judged as its executable is: the whole way to it,
// and its own interpreter when it is a script too. It must be named by an
// absolute path the kernel finds again as it was judged.
TEST(InstalledExecutable, JudgesTheInterpreterOfAScript) {
  const ScopedUserDatabase users;
  TemporaryDirectory dir;
  ASSERT_EQ(::mkdir((dir / "open").c_str(), 0777), 0);
  ASSERT_EQ(::chmod((dir / "open").c_str(), 0777), 0);
  writeExecutable(dir / "open/sh", "#!/bin/sh\n");
  ASSERT_EQ(::mkdir((dir / "bin").c_str(), 0755), 0);
  writeExecutable(dir / "bin/relay", "#!" + (dir / "open/sh").string() + "\n");
  // Scripts whose interpreters are scripts, five deep.
  std::string deepest = "/bin/sh";
  for (int level = 0; level < 5; ++level) {
    const auto file = dir / "bin" / ("level" + std::to_string(level));
    writeExecutable(file, "#!" + deepest + "\n");
    deepest = file.string();
  }
  const std::string wayRule =
      "; every folder and link on its way must be root's or this user's, and no folder on it "
      "writable by others unless sticky";
  const auto openWay = " is reached through " + (dir / "open").string() +
                       ", which is writable by its group and others (mode 0777) and is not sticky" +
                       wayRule;
  struct Case {
    std::string name;
    std::string contents;
    bool script;
    std::string problem;  // after "the application <executable>"; empty: none
  };
  const Case cases[] = {
      {"a shell script", "#!/bin/sh\nexit 0\n", true, ""},
      {"a script run by env", "#!/usr/bin/env node\n", true, ""},
      {"with spaces, an argument, and no line end", "#! \t/bin/sh -e", true, ""},
      {"no script", "\x7f" "ELF", false, ""},
      {"an interpreter in a folder others may write to", "#!" + (dir / "open/sh").string() + "\n",
       true, " is a script, and the interpreter " + (dir / "open/sh").string() + openWay},
      {"an interpreter whose own interpreter lies there", "#!" + (dir / "bin/relay").string(),
       true,
       " is a script, and the interpreter " + (dir / "bin/relay").string() +
           " is a script, and the interpreter " + (dir / "open/sh").string() + openWay},
      {"an interpreter that is not there", "#!/nonexistent/sh\n", true,
       " is a script, and the interpreter /nonexistent/sh is reached through /nonexistent, which "
       "cannot be examined: No such file or directory"},
      {"an interpreter named by a relative path", "#!sh\n", true,
       " is a script whose interpreter is not named by an absolute path"},
      {"no interpreter named", "#!\n", true,
       " is a script whose interpreter is not named by an absolute path"},
      {"a first line longer than the kernel reads", "#!/" + std::string(300, 'a'), true,
       " is a script whose first line is too long to judge"},
  };
  int next = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const auto app = makeApplication(dir.path(), "App" + std::to_string(next++), test.contents);
    JudgedExecutable judged;
    const auto executable = app / "Contents/MacOS" / app.stem();
    EXPECT_EQ(refusal(app, judged).value_or(""),
              test.problem.empty() ? "" : "the application " + executable.string() + test.problem);
    EXPECT_EQ(judged.file.isOpen(), test.problem.empty());
    if (test.problem.empty()) {
      EXPECT_EQ(judged.script, test.script);
    }
  }
  // Interpreters that are scripts are followed as deep as the kernel follows them.
  const auto deep = makeApplication(dir.path(), "Deep", "#!" + deepest + "\n");
  JudgedExecutable judged;
  const auto refused = refusal(deep, judged).value_or("");
  EXPECT_TRUE(refused.ends_with(" is a script whose interpreters are scripts more than 4 deep"))
      << refused;
}

// What starts is what was judged: a bundle put in the judged one's place
// between the judgement and the start (here by the test, in that very gap)
// is never what runs, be the judged executable a script or a program.
TEST(InstalledExecutable, WhatStartsIsWhatWasJudged) {
  TemporaryDirectory dir;
  const auto out = dir / "out";
  struct Case {
    std::string name;
    std::string judged;  // the executable judged: a script, or a program copied in
    std::string seen;    // what `out` holds once it ran
  };
  const Case cases[] = {
      {"a script", "#!/bin/sh\necho judged > \"$1\"\n", "judged\n"},
      {"a program", "", ""},  // touch makes `out`, empty
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    fs::remove_all(dir / "App.app");
    fs::remove_all(dir / "Judged.app");
    fs::remove(out);
    const auto app = makeApplication(dir.path(), "App", test.judged);
    if (test.judged.empty()) {
      fs::copy_file("/usr/bin/touch", app / "Contents/MacOS/App",
                    fs::copy_options::overwrite_existing);
    }
    JudgedExecutable judged;
    ASSERT_EQ(refusal(app, judged), std::nullopt);

    // Another bundle takes its place at the path that was judged.
    fs::rename(app, dir / "Judged.app");
    makeApplication(dir.path(), "App", "#!/bin/sh\necho swapped > \"$1\"\n");

    const auto [pid, error] = platform::foundation::spawnProcess(
        judged.held(), {(app / "Contents/MacOS/App").string(), out.string()}, {}, SpawnOptions{});
    ASSERT_EQ(error, 0) << std::strerror(error);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(readFile(out), test.seen);
  }
}

// Another user's interpreter, and a folder of another user's in the bundle:
// only root can make them.
TEST(InstalledExecutable, RefusesAnotherUsersInterpreterOrFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give entries to another user";
  TemporaryDirectory dir;
  ASSERT_EQ(::mkdir((dir / "theirs").c_str(), 0755), 0);
  writeExecutable(dir / "theirs/sh", "#!/bin/sh\n");
  ASSERT_EQ(::chown((dir / "theirs/sh").c_str(), 65534, 65534), 0);
  const auto script = makeApplication(dir.path(), "Script", "#!" + (dir / "theirs/sh").string());
  JudgedExecutable judged;
  EXPECT_EQ(refusal(script, judged),
            "the application " + (script / "Contents/MacOS/Script").string() +
                " is a script, and the interpreter " + (dir / "theirs/sh").string() +
                " belongs to another user (uid 65534, not 0); it must be root's or this user's "
                "and writable by no one else");

  const auto app = makeApplication(dir.path(), "App", "#!/bin/sh\n");
  makeFolders(app / "Contents/Resources");
  ASSERT_EQ(::chown((app / "Contents/Resources").c_str(), 65534, 65534), 0);
  EXPECT_EQ(refusal(app, judged),
            "the application " + app.string() + " holds " + (app / "Contents/Resources").string() +
                ", which belongs to another user (uid 65534, not 0); everything in it must be "
                "root's or this user's and writable by no one else");
}

}  // namespace
