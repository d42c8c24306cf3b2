/*
 * Checks the verdict of ownedEntryProblem on a folder, a file, a symbolic link and a missing path
 * in a temporary directory. A table pairs an entry and its mode with the rules to apply and the
 * exact message expected. The cases share one folder and one file, so the loop sets the mode again
 * before it asks about an existing entry.
 */
#include "platform/widgetd/owned_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using platform::widgetd::ownedEntryProblem;
using platform::widgetd::OwnedEntryRules;
using plenda::testing::TemporaryDirectory;
using plenda::testing::writeFile;
using Kind = OwnedEntryRules::Kind;

// Whether a folder or file is the service's own: its kind, its owner (the
// expected user injected, so that another user's entry needs no root) and
// who may write to it.
TEST(OwnedEntry, TrustsOnlyTheUsersOwnEntriesThatNoOneElseCanWrite) {
  TemporaryDirectory dir;
  fs::create_directories(dir / "folder");
  writeFile(dir / "file", "{}");
  fs::create_directory_symlink(dir / "folder", dir / "link");
  // What this process creates belongs to its effective user, so `me` is the real owner and `me +
  // 1` stands for somebody else.
  const auto me = ::geteuid();
  struct Case {
    std::string entry;
    mode_t mode;
    OwnedEntryRules rules;
    std::string problem;  // empty: trusted
  };
  // The two flags that end the rules say whether a link is followed and whether writing by group
  // and others is accepted. The sticky bit is no problem by itself (01700), but it does not excuse
  // open writing: 01777 is refused, and the message shows the bit as mode 1777.
  const Case cases[] = {
      {"folder", 0700, {Kind::folder, me, false, false}, ""},
      {"folder", 0755, {Kind::folder, me, false, false}, ""},
      {"folder", 01700, {Kind::folder, me, false, false}, ""},
      {"folder", 0770, {Kind::folder, me, false, false}, "is writable by its group (mode 0770)"},
      {"folder", 0702, {Kind::folder, me, false, false}, "is writable by others (mode 0702)"},
      {"folder",
       0777,
       {Kind::folder, me, false, false},
       "is writable by its group and others (mode 0777)"},
      {"folder",
       01777,
       {Kind::folder, me, false, false},
       "is writable by its group and others (mode 1777)"},
      {"folder", 0777, {Kind::folder, me, false, true}, ""},  // as App Group containers are
      {"folder",
       0700,
       {Kind::folder, me + 1, false, false},
       "belongs to another user (uid " + std::to_string(me) + ", not " + std::to_string(me + 1) +
           ")"},
      {"folder", 0700, {Kind::file, me, false, false}, "is not a regular file"},
      {"file", 0600, {Kind::file, me, false, false}, ""},
      {"file", 0644, {Kind::file, me, false, false}, ""},
      {"file", 0664, {Kind::file, me, false, false}, "is writable by its group (mode 0664)"},
      {"file", 0646, {Kind::file, me, false, false}, "is writable by others (mode 0646)"},
      {"file", 0600, {Kind::folder, me, false, false}, "is not a folder"},
      {"file",
       0600,
       {Kind::file, me + 1, false, false},
       "belongs to another user (uid " + std::to_string(me) + ", not " + std::to_string(me + 1) +
           ")"},
      {"link", 0700, {Kind::folder, me, false, false}, "is a symbolic link"},
      {"link", 0700, {Kind::folder, me, true, false}, ""},  // followed: what it leads to is judged
      {"link",
       0777,
       {Kind::folder, me, true, false},
       "is writable by its group and others (mode 0777)"},
      {"missing",
       0,
       {Kind::folder, me, false, false},
       "cannot be examined: No such file or directory"},
  };
  for (const auto& test : cases) {
    // The trace prints the mode in decimal: 0700 reads as 448.
    SCOPED_TRACE(test.entry + " " + std::to_string(test.mode));
    const auto path = dir / test.entry;
    // A missing entry has nothing to chmod, and the failed assertion would end the whole test.
    if (test.entry != "missing") {
      ASSERT_EQ(::chmod(path.c_str(), test.mode), 0);  // through the link: the folder's
    }
    const auto problem = ownedEntryProblem(path, test.rules);
    EXPECT_EQ(problem.value_or(""), test.problem);
  }
}

}  // namespace
