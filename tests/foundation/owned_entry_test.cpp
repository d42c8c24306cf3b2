#include "platform/foundation/owned_entry.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/support/temporary_directory.h"
#include "tests/support/user_database.h"

namespace {

namespace fs = std::filesystem;
using platform::foundation::ownedEntryProblem;
using platform::foundation::OwnedEntryRules;
using platform::foundation::ownedFolderPathProblem;
using platform::foundation::ownedPathProblem;
using platform::foundation::OwnedPathRules;
using platform::foundation::PathProblem;
using plenda::testing::makeFolders;
using plenda::testing::ScopedUserDatabase;
using plenda::testing::TemporaryDirectory;
using plenda::testing::writeFile;
using Kind = OwnedEntryRules::Kind;

// Whether a folder or file is its user's own: its kind, its owner (the
// expected user injected, so that another user's entry needs no root) and
// who may write to it.
TEST(OwnedEntry, TrustsOnlyTheUsersOwnEntriesThatNoOneElseCanWrite) {
  const ScopedUserDatabase users;  // no group is anyone's own: its members are others
  TemporaryDirectory dir;
  fs::create_directories(dir / "folder");
  writeFile(dir / "file", "{}");
  fs::create_directory_symlink(dir / "folder", dir / "link");
  const auto me = ::geteuid();
  struct Case {
    std::string entry;
    mode_t mode;
    OwnedEntryRules rules;
    std::string problem;  // empty: trusted
  };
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
      {"folder", 0777, {Kind::folder, me, false, true}, ""},  // where a place lets others write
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
    SCOPED_TRACE(test.entry + " " + std::to_string(test.mode));
    const auto path = dir / test.entry;
    if (test.entry != "missing") {
      ASSERT_EQ(::chmod(path.c_str(), test.mode), 0);  // through the link: the folder's
    }
    const auto problem = ownedEntryProblem(path, test.rules);
    EXPECT_EQ(problem.value_or(""), test.problem);
  }
}

// The path to a folder, judged entry by entry from "/". Each case lays out a
// small tree in a folder of its own (under the test's temporary folder, whose
// own way is this user's or root's), each entry given to its owner.
class OwnedPath : public ::testing::Test {
 protected:
  enum class Owner { user, other, root };
  struct Entry {
    std::string path;         // relative to the case's folder
    char kind;                // 'd' folder, 'f' file, 'p' FIFO, 'l' symbolic link
    mode_t mode;              // of a folder, file or FIFO
    std::string target = {};  // of a link; "@" stands for the case's folder
    Owner owner = Owner::user;
  };
  // What the user database tells of the group the case's entries have: that
  // there is no such group, that it is the user's private group, or that the
  // user shares it with another.
  enum class Group { unknown, own, shared };
  struct Case {
    std::string name;
    std::vector<Entry> entries;
    std::string folder;  // the path judged, relative to the case's folder
    // Empty: trusted. Otherwise the entry found wanting, relative to the
    // case's folder ("folder": the folder itself), and the problem.
    std::string problem;
    Group group = Group::unknown;
  };

  // The service's user: this one, or, when root runs the test, a made-up
  // one, so that root's entries and the user's differ. The other user needs
  // root to give entries to. Every entry has one group: the process's own,
  // or one made up by root.
  const bool root = ::geteuid() == 0;
  const uid_t user = root ? 4242 : ::geteuid();
  const gid_t group = root ? 4242 : ::getegid();
  static constexpr uid_t kOther = 65534;

  uid_t uidOf(Owner owner) const {
    return owner == Owner::user ? user : owner == Owner::other ? kOther : 0;
  }

  void describe(Group what) const {
    users.clear();
    if (what == Group::own) {
      users.addGroup(group);
      users.addUser(user, "user", group);
    } else if (what == Group::shared) {
      users.addGroup(group, {"other"});
      users.addUser(user, "user", group);
      users.addUser(user + 1, "other", group + 1);
    }
  }

  void lay(const fs::path& base, const std::vector<Entry>& entries) const {
    for (const auto& entry : entries) {
      const auto path = base / entry.path;
      if (entry.kind == 'd') {
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
      } else if (entry.kind == 'f') {
        writeFile(path, "{}");
      } else if (entry.kind == 'p') {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
      } else {
        auto target = entry.target;
        if (target.starts_with("@")) target = base.string() + target.substr(1);
        ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
      }
      if (entry.kind != 'l') {
        ASSERT_EQ(::chmod(path.c_str(), entry.mode), 0) << path;
      }
      ASSERT_EQ(::lchown(path.c_str(), root ? uidOf(entry.owner) : static_cast<uid_t>(-1), group),
                0)
          << path;
    }
  }

  // The problem as the table writes it.
  static std::string described(const std::optional<PathProblem>& problem, const fs::path& base) {
    if (!problem) return "";
    const auto entry = problem->atFolder ? std::string("folder")
                                         : problem->entry.lexically_relative(base).string();
    return entry + " " + problem->problem;
  }

  // Every case judged by the rule as one place asks it: a folder of the
  // user's own (the state folder, the App Group root, a socket's folder), or
  // with the place's own ends (a bundle's file, root's or the user's).
  void check(const std::vector<Case>& cases, OwnedPathRules rules = {}) const {
    rules.owner = user;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const auto& test = cases[i];
      SCOPED_TRACE(test.name);
      const auto base = dir / (std::to_string(next++) + "-" + std::to_string(i));
      ASSERT_EQ(::mkdir(base.c_str(), 0700), 0);  // whatever the umask
      lay(base, test.entries);
      describe(test.group);
      platform::foundation::FileDescriptor reached;
      const auto problem = ownedPathProblem(base / test.folder, rules, &reached);
      EXPECT_EQ(described(problem, base), test.problem);
      // What was judged is held open, to work in.
      EXPECT_EQ(reached.isOpen(), !problem);
    }
  }
  mutable int next = 0;

  TemporaryDirectory dir;
  mutable ScopedUserDatabase users;
};

TEST_F(OwnedPath, TrustsAFolderOnlyWhenNoOtherUserCanChangeItsWay) {
  const std::string writableByAll = " is writable by its group and others (mode 0777)";
  check({
      {"a folder of its own, as mkdtemp makes", {{"state", 'd', 0700}}, "state", ""},
      {"under folders others may read",
       {{"a", 'd', 0755}, {"a/b", 'd', 0755}, {"a/b/state", 'd', 0700}},
       "a/b/state",
       ""},
      {"in a folder anyone may write to",
       {{"open", 'd', 0777}, {"open/state", 'd', 0700}},
       "open/state",
       "open" + writableByAll + " and is not sticky"},
      {"in a folder its group may write to",
       {{"group", 'd', 0770}, {"group/state", 'd', 0700}},
       "group/state",
       "group is writable by its group (mode 0770) and is not sticky"},
      {"two folders under one others may write to",
       {{"a", 'd', 0703}, {"a/b", 'd', 0755}, {"a/b/state", 'd', 0700}},
       "a/b/state",
       "a is writable by others (mode 0703) and is not sticky"},
      {"in a sticky folder, as in /tmp",
       {{"sticky", 'd', 01777}, {"sticky/state", 'd', 0700}},
       "sticky/state",
       ""},
      {"the user's link in a sticky folder",
       {{"sticky", 'd', 01777}, {"real", 'd', 0700}, {"sticky/state", 'l', 0, "../real"}},
       "sticky/state",
       ""},
      {"the user's link, absolute, through another of its links",
       {{"real", 'd', 0700}, {"hop", 'l', 0, "@/real"}, {"state", 'l', 0, "hop"}},
       "state",
       ""},
      {"the user's link into a folder anyone may write to",
       {{"open", 'd', 0777}, {"open/real", 'd', 0700}, {"state", 'l', 0, "@/open/real"}},
       "state",
       "open" + writableByAll + " and is not sticky"},
      {"\"..\" past a link leads to the parent of what it leads to",
       {{"open", 'd', 0777},
        {"open/inner", 'd', 0700},
        {"open/state", 'd', 0700},
        {"safe", 'd', 0700},
        {"safe/link", 'l', 0, "../open/inner"}},
       "safe/link/../state",
       "open" + writableByAll + " and is not sticky"},
      {"\".\" and \"..\" along the way",
       {{"a", 'd', 0755}, {"a/b", 'd', 0755}, {"state", 'd', 0700}},
       "a/./b/../../state",
       ""},
      {"links that lead to each other",
       {{"a", 'l', 0, "b"}, {"b", 'l', 0, "a"}},
       "a",
       "a leads through more than 40 symbolic links"},
      {"the folder writable by its group",
       {{"state", 'd', 0770}},
       "state",
       "folder is writable by its group (mode 0770)"},
      {"the folder sticky and writable by all",
       {{"state", 'd', 01777}},
       "state",
       "folder is writable by its group and others (mode 1777)"},
      {"a file for the folder", {{"state", 'f', 0600}}, "state", "folder is not a folder"},
      {"a file on the way", {{"a", 'f', 0600}}, "a/state", "a is not a folder"},
      {"nothing there, and nothing made",
       {},
       "missing/state",
       "missing cannot be examined: No such file or directory"},
      // A group of the user's alone writes as the user does; one the user
      // shares is others, as is a group that cannot be looked up.
      {"in a folder writable by the user's private group",
       {{"own", 'd', 0770}, {"own/state", 'd', 0700}},
       "own/state",
       "",
       Group::own},
      {"the folder writable by the user's private group",
       {{"state", 'd', 0770}},
       "state",
       "",
       Group::own},
      {"in a folder writable by a group the user shares",
       {{"group", 'd', 0770}, {"group/state", 'd', 0700}},
       "group/state",
       "group is writable by its group (mode 0770) and is not sticky",
       Group::shared},
      {"the folder writable by a group the user shares",
       {{"state", 'd', 0770}},
       "state",
       "folder is writable by its group (mode 0770)",
       Group::shared},
      {"in a folder others may write to, whatever its group",
       {{"open", 'd', 0777}, {"open/state", 'd', 0700}},
       "open/state",
       "open" + writableByAll + " and is not sticky",
       Group::own},
      {"the folder others may write to, whatever its group",
       {{"state", 'd', 0772}},
       "state",
       "folder is writable by its group and others (mode 0772)",
       Group::own},
  });
}

// Entries of root and of another user: only root can make them.
TEST_F(OwnedPath, TrustsRootOnTheWayButNoOtherUser) {
  if (!root) GTEST_SKIP() << "only root can give entries to another user";
  check({
      {"another user's link in a sticky folder",
       {{"shared", 'd', 01777, "", Owner::root},
        {"real", 'd', 0700},
        {"shared/state", 'l', 0, "../real", Owner::other}},
       "shared/state",
       "shared/state is a symbolic link of another user (uid 65534)"},
      {"another user's folder in a sticky folder",
       {{"shared", 'd', 01777, "", Owner::root},
        {"shared/theirs", 'd', 0755, "", Owner::other},
        {"shared/theirs/state", 'd', 0700}},
       "shared/theirs/state",
       "shared/theirs belongs to another user (uid 65534)"},
      {"a sticky folder of another user, who may take any entry in it",
       {{"sticky", 'd', 01777, "", Owner::other}, {"sticky/state", 'd', 0700}},
       "sticky/state",
       "sticky belongs to another user (uid 65534)"},
      {"the user's link into another user's folder",
       {{"theirs", 'd', 0755, "", Owner::other},
        {"theirs/state", 'd', 0700},
        {"state", 'l', 0, "theirs/state"}},
       "state",
       "theirs belongs to another user (uid 65534)"},
      {"root's sticky folder and link, as /tmp and its links",
       {{"tmp", 'd', 01777, "", Owner::root},
        {"sys", 'd', 0755, "", Owner::root},
        {"tmp/state", 'd', 0700},
        {"sys/state", 'l', 0, "../tmp/state", Owner::root}},
       "sys/state",
       ""},
      {"the folder of another user",
       {{"state", 'd', 0700, "", Owner::other}},
       "state",
       "folder belongs to another user (uid 65534, not 4242)"},
      {"the folder of root",
       {{"state", 'd', 0700, "", Owner::root}},
       "state",
       "folder belongs to another user (uid 0, not 4242)"},
      // The group must be the private group of the entry's own owner.
      {"root's folder writable by the user's private group",
       {{"sys", 'd', 0770, "", Owner::root}, {"sys/state", 'd', 0700}},
       "sys/state",
       "sys is writable by its group (mode 0770) and is not sticky",
       Group::own},
  });
}

// The ends other places ask for: a bundle's file, which root may own as
// well as the user (an application an administrator installed); a
// container, which may not be a link at all.
TEST_F(OwnedPath, JudgesTheEndEachPlaceAsksFor) {
  OwnedPathRules file;
  file.kind = Kind::file;
  file.rootMayOwn = true;
  check({{"the user's file", {{"app", 'd', 0755}, {"app/run", 'f', 0755}}, "app/run", ""},
         {"a file its group may write to",
          {{"app", 'd', 0755}, {"app/run", 'f', 0775}},
          "app/run",
          "folder is writable by its group (mode 0775)"},
         {"a folder for the file", {{"app", 'd', 0755}, {"app/run", 'd', 0755}}, "app/run",
          "folder is not a regular file"},
         {"a bundle in a folder anyone may write to",
          {{"open", 'd', 0777}, {"open/run", 'f', 0755}},
          "open/run",
          "open is writable by its group and others (mode 0777) and is not sticky"},
         {"the user's link to the file",
          {{"real", 'f', 0755}, {"run", 'l', 0, "real"}},
          "run",
          ""},
         {"a file its private group may write to",
          {{"app", 'd', 0775}, {"app/run", 'f', 0775}},
          "app/run",
          "",
          Group::own},
         {"a file a shared group may write to",
          {{"app", 'd', 0755}, {"app/run", 'f', 0775}},
          "app/run",
          "folder is writable by its group (mode 0775)",
          Group::shared},
         {"nothing there", {{"app", 'd', 0755}}, "app/run",
          "folder cannot be examined: No such file or directory"},
         {"a FIFO for the file",
          {{"app", 'd', 0755}, {"app/run", 'p', 0644}},
          "app/run",
          "folder is not a regular file"},
         {"the user's link to a FIFO",
          {{"app", 'd', 0755}, {"app/fifo", 'p', 0644}, {"app/run", 'l', 0, "fifo"}},
          "app/run",
          "folder is not a regular file"}},
        file);
  OwnedPathRules container;
  container.linkAtEnd = false;
  check({{"a link for the folder",
          {{"real", 'd', 0700}, {"group", 'l', 0, "real"}},
          "group",
          "folder is a symbolic link"},
         {"a link on the way is still the user's",
          {{"real", 'd', 0700}, {"real/group", 'd', 0700}, {"root", 'l', 0, "real"}},
          "root/group",
          ""}},
        container);
}

// Root's files, and another user's, where a bundle may lie.
TEST_F(OwnedPath, TrustsABundleOfRootButNotOneOfAnotherUser) {
  if (!root) GTEST_SKIP() << "only root can give entries to another user";
  OwnedPathRules file;
  file.kind = Kind::file;
  file.rootMayOwn = true;
  check({{"root's application", {{"app", 'd', 0755, "", Owner::root}, {"app/run", 'f', 0755, "", Owner::root}},
          "app/run", ""},
         {"an application in another user's folder",
          {{"theirs", 'd', 0755, "", Owner::other}, {"theirs/run", 'f', 0755}},
          "theirs/run",
          "theirs belongs to another user (uid 65534)"},
         {"another user's executable",
          {{"app", 'd', 0755}, {"app/run", 'f', 0755, "", Owner::other}},
          "app/run",
          "folder belongs to another user (uid 65534, not 4242)"}},
        file);
}

// Inside a judged folder nothing is reached through a link, and nothing
// waits on a FIFO.
TEST(OpenBelow, ReachesNothingThroughALink) {
  TemporaryDirectory dir;
  fs::create_directories(dir / "in/sub");
  fs::create_directories(dir / "elsewhere");
  writeFile(dir / "in/sub/file", "x");
  writeFile(dir / "elsewhere/file", "y");
  fs::create_directory_symlink(dir / "elsewhere", dir / "in/linked");
  fs::create_symlink(dir / "in/sub/file", dir / "in/sub/link");
  ASSERT_EQ(::mkfifo((dir / "in/fifo").c_str(), 0600), 0);
  const platform::foundation::FileDescriptor in(::open((dir / "in").c_str(), O_PATH | O_DIRECTORY));
  const auto opens = [&](const std::string& relative) {
    return platform::foundation::openBelow(in.get(), relative, O_RDONLY | O_NONBLOCK).isOpen();
  };
  EXPECT_TRUE(opens("sub/file"));
  EXPECT_TRUE(opens("./sub//file"));
  EXPECT_FALSE(opens("linked/file"));
  EXPECT_FALSE(opens("sub/link"));
  EXPECT_FALSE(opens("sub/../sub/file"));
  EXPECT_FALSE(opens("../in/sub/file"));
  EXPECT_FALSE(opens((dir / "in/sub/file").string()));
  EXPECT_FALSE(opens(""));
  EXPECT_TRUE(opens("fifo"));  // opened without waiting; its kind is the reader's to check

  // Missing folders are made, owner-only whatever the umask; never through a link.
  const auto mask = ::umask(0);
  EXPECT_TRUE(platform::foundation::openBelow(in.get(), "new/deeper/file", O_WRONLY | O_CREAT, 0600, 0700)
                  .isOpen());
  EXPECT_FALSE(platform::foundation::openBelow(in.get(), "linked/made/file", O_WRONLY | O_CREAT, 0600, 0700)
                   .isOpen());
  ::umask(mask);
  EXPECT_EQ(fs::status(dir / "in/new").permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(dir / "in/new/deeper").permissions(), fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(dir / "elsewhere/made"));

  EXPECT_FALSE(platform::foundation::removeFileBelow(dir / "in", dir / "in/linked/file"));
  EXPECT_TRUE(fs::exists(dir / "elsewhere/file"));
  EXPECT_TRUE(platform::foundation::removeFileBelow(dir / "in", dir / "in/sub/link"));
  EXPECT_TRUE(fs::exists(dir / "in/sub/file"));
}

// Missing folders are made, each owner-only whatever the umask, and judged as
// they are made; nothing is made past a folder that fails.
TEST_F(OwnedPath, MakesWhatIsMissingAndJudgesIt) {
  const auto me = ::geteuid();
  fs::create_directory(dir / "sticky");
  ASSERT_EQ(::chmod((dir / "sticky").c_str(), 01777), 0);
  ASSERT_EQ(::symlink("../elsewhere/state", (dir / "sticky/link").c_str()), 0);
  fs::create_directory(dir / "open");
  ASSERT_EQ(::chmod((dir / "open").c_str(), 0777), 0);

  const auto mask = ::umask(0777);
  const auto made = ownedFolderPathProblem(dir / "made/deeper/state", {me, 0700});
  const auto linked = ownedFolderPathProblem(dir / "sticky/link", {me, 0700});
  const auto refused = ownedFolderPathProblem(dir / "open/new/state", {me, 0700});
  ::umask(mask);

  EXPECT_EQ(described(refused, dir.path()),
            "open is writable by its group and others (mode 0777) and is not sticky");
  EXPECT_FALSE(fs::exists(dir / "open/new"));
  EXPECT_EQ(described(made, dir.path()), "");
  EXPECT_EQ(described(linked, dir.path()), "");  // a dangling link of the user's leads on
  for (const auto* folder :
       {"made", "made/deeper", "made/deeper/state", "elsewhere", "elsewhere/state"}) {
    SCOPED_TRACE(folder);
    struct stat status {};
    ASSERT_EQ(::lstat((dir / folder).c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(status.st_uid, me);
  }
}

// A group is its owner's private group when no one else can be in it:
// everyone whose primary group it is is the owner, it lists no member but the
// owner, and the owner is in it. Whatever cannot be looked up makes it none.
TEST(PrivateGroup, IsTheOwnersAloneAndFailsClosed) {
  constexpr uid_t kAnn = 1000;
  constexpr uid_t kBob = 1001;
  constexpr gid_t kGroup = 500;
  struct Case {
    std::string name;
    std::vector<std::string> members;  // listed by the group
    std::vector<uid_t> primary;        // the users whose primary group it is
    bool isPrivate;
    bool groupMissing = false;
    bool walkFails = false;
  };
  const Case cases[] = {
      {"ann's primary group, listing no one", {}, {kAnn}, true},
      {"ann's primary group, listing ann", {"ann"}, {kAnn}, true},
      {"no one's primary group, listing ann alone", {"ann"}, {}, true},
      {"listing ann under another name of hers", {"ann2"}, {kAnn}, true},
      {"bob's primary group too", {}, {kAnn, kBob}, false},
      {"listing bob", {"bob"}, {kAnn}, false},
      {"listing ann and bob", {"ann", "bob"}, {kAnn}, false},
      {"listing ann twice", {"ann", "ann"}, {kAnn}, false},
      {"bob's alone", {}, {kBob}, false},
      {"no one's: no member at all", {}, {}, false},
      {"listing a name no user has", {"ghost"}, {kAnn}, false},
      {"no such group", {}, {kAnn}, false, true},
      {"the users cannot all be walked", {}, {kAnn}, false, false, true},
  };
  ScopedUserDatabase users;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    users.clear();
    if (!test.groupMissing) users.addGroup(kGroup, test.members);
    for (const uid_t user : {kAnn, kBob}) {
      const bool primary =
          std::find(test.primary.begin(), test.primary.end(), user) != test.primary.end();
      users.addUser(user, user == kAnn ? "ann" : "bob", primary ? kGroup : 600 + user);
    }
    users.addUser(kAnn, "ann2", 700);
    if (test.walkFails) users.failWalks();
    EXPECT_EQ(platform::foundation::isPrivateGroup(kGroup, kAnn), test.isPrivate);
  }
}

// What was installed is refused whenever it cannot be shown sound, in one
// line that says why: not only when another user could change it, but when
// it is missing, of the wrong kind, or a link to something of the wrong kind.
TEST(InstalledEntry, IsRefusedWheneverItCannotBeShownSound) {
  const ScopedUserDatabase users;
  TemporaryDirectory dir;
  ASSERT_EQ(::mkdir((dir / "b").c_str(), 0755), 0);
  writeFile(dir / "b/file", "x");
  ASSERT_EQ(::mkdir((dir / "b/folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "b/fifo").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir / "b/zero");
  fs::create_symlink("file", dir / "b/link");
  ASSERT_EQ(::mkdir((dir / "open").c_str(), 0777), 0);
  ASSERT_EQ(::chmod((dir / "open").c_str(), 0777), 0);
  writeFile(dir / "open/file", "x");
  const std::pair<std::string, std::string> cases[] = {
      {"b/file", ""},
      {"b/link", ""},
      {"b/missing", " cannot be examined: No such file or directory"},
      {"b/missing/file",
       " is reached through " + (dir / "b/missing").string() +
           ", which cannot be examined: No such file or directory"},
      {"b/folder", " is not a regular file"},
      {"b/fifo", " is not a regular file"},
      {"b/zero", " is not a regular file"},
      {"open/file",
       " is reached through " + (dir / "open").string() +
           ", which is writable by its group and others (mode 0777) and is not sticky; every "
           "folder and link on its way must be root's or this user's, and no folder on it "
           "writable by others unless sticky"},
  };
  for (const auto& [entry, problem] : cases) {
    SCOPED_TRACE(entry);
    platform::foundation::FileDescriptor reached;
    const auto refusal =
        platform::foundation::installedEntryRefusal("the file", dir / entry, Kind::file, &reached);
    EXPECT_EQ(refusal.value_or(""),
              problem.empty() ? "" : "the file " + (dir / entry).string() + problem);
    EXPECT_EQ(reached.isOpen(), !refusal);
  }
}

// Everything in an installed folder is judged, however deep, and nothing
// there may be a link, wherever it leads.
TEST(InstalledTree, JudgesEverythingInItAndHoldsNoLink) {
  TemporaryDirectory dir;
  ScopedUserDatabase users;
  const auto me = ::geteuid();
  const gid_t group = ::getegid();
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> change;  // of a sound tree
    std::string problem;  // the entry, relative to the tree, and what is wrong; empty: sound
    bool ownGroup = false;  // the tree's group is the user's private group
  };
  const std::string rule = "; everything in it must be root's or this user's and writable by "
                           "no one else";
  const Case cases[] = {
      {"a sound tree", [](const fs::path&) {}, ""},
      {"a file deep down others may write to",
       [](const fs::path& tree) { fs::permissions(tree / "a/b/c/d/file", fs::perms(0646)); },
       "a/b/c/d/file, which is writable by others (mode 0646)" + rule},
      {"a folder its group may write to",
       [](const fs::path& tree) { fs::permissions(tree / "a/b", fs::perms(0775)); },
       "a/b, which is writable by its group (mode 0775)" + rule},
      {"a folder its private group may write to",
       [](const fs::path& tree) { fs::permissions(tree / "a/b", fs::perms(0775)); }, "", true},
      {"a link to a file in the tree",
       [](const fs::path& tree) { fs::create_symlink("file", tree / "a/b/link"); },
       "a/b/link, which is a symbolic link; it may hold folders and regular files alone"},
      {"a link to a folder",
       [](const fs::path& tree) { fs::create_directory_symlink("/usr", tree / "a/usr"); },
       "a/usr, which is a symbolic link; it may hold folders and regular files alone"},
      {"a FIFO",
       [](const fs::path& tree) { ASSERT_EQ(::mkfifo((tree / "a/fifo").c_str(), 0600), 0); },
       "a/fifo, which is neither a folder nor a regular file; it may hold folders and regular "
       "files alone"},
  };
  int next = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const auto tree = dir / std::to_string(next++);
    makeFolders(tree / "a/b/c/d");
    writeFile(tree / "a/b/c/d/file", "x");
    writeFile(tree / "a/b/file", "x");
    for (const auto& entry : fs::recursive_directory_iterator(tree))
      ASSERT_EQ(::lchown(entry.path().c_str(), static_cast<uid_t>(-1), group), 0);
    test.change(tree);
    users.clear();
    if (test.ownGroup) {
      users.addGroup(group);
      users.addUser(me, "me", group);
    }
    const platform::foundation::FileDescriptor folder(
        ::open(tree.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const auto problem = platform::foundation::installedTreeProblem(folder.get(), tree, me);
    EXPECT_EQ(problem ? platform::foundation::installedTreeRefusal("the bundle", tree, *problem)
                      : "",
              test.problem.empty() ? ""
                                   : "the bundle " + tree.string() + " holds " +
                                         (tree / test.problem).string());
  }
}

// Another user's entry anywhere in the tree: only root can make one.
TEST(InstalledTree, RefusesAnotherUsersEntry) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give entries to another user";
  TemporaryDirectory dir;
  fs::create_directories(dir / "tree/a");
  writeFile(dir / "tree/a/file", "x");
  ASSERT_EQ(::chown((dir / "tree/a/file").c_str(), 65534, 65534), 0);
  const platform::foundation::FileDescriptor folder(
      ::open((dir / "tree").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  const auto problem = platform::foundation::installedTreeProblem(folder.get(), dir / "tree", 0);
  ASSERT_TRUE(problem);
  EXPECT_EQ(platform::foundation::installedTreeRefusal("the bundle", dir / "tree", *problem),
            "the bundle " + (dir / "tree").string() + " holds " + (dir / "tree/a/file").string() +
                ", which belongs to another user (uid 65534, not 0); everything in it must be "
                "root's or this user's and writable by no one else");
}

}  // namespace
