/*
 * Checks how app group names are judged, where the folder of their containers is found, and which
 * entries in it count as a container. The tests steer the lookup through environment variables,
 * set with ScopedEnvironment, and use a temporary directory as the root, so no real container is
 * touched.
 */
#include "platform/foundation/app_group.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_directory.h"

namespace {

using platform::foundation::containerURL;
using platform::foundation::isValidAppGroupIdentifier;
using plenda::testing::makeFolders;
using plenda::testing::ScopedEnvironment;
using plenda::testing::TemporaryDirectory;
using plenda::testing::writeFile;
namespace fs = std::filesystem;

TEST(AppGroupIdentifier, AcceptsOnlyPlainNames) {
  struct Case {
    std::string id;
    bool valid;
  };
  // A name becomes one path component, so separators and the special entries "." and ".." are
  // refused, while "..." is an ordinary name. The length limit is 255 bytes. The name with a NUL
  // is given its length of 7, since a plain literal would end at "group".
  const Case cases[] = {
      {"group.app.plenda", true},
      {"A-z.0-9", true},
      {std::string(255, 'a'), true},
      {std::string(256, 'a'), false},
      {"", false},
      {".", false},
      {"..", false},
      {"...", true},
      {"a/b", false},
      {"../x", false},
      {"a b", false},
      {"a_b", false},
      {std::string("group\0x", 7), false},
      {"gr\xc3\xbcn", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidAppGroupIdentifier(c.id), c.valid) << c.id;
}

class ContainerLookup : public ::testing::Test {
 protected:
  // Runs before each test, so that containerURL searches the fresh temporary folder.
  void SetUp() override { env.set("PLATFORM_APP_GROUPS_DIR", root.path().string()); }
  TemporaryDirectory root;
  ScopedEnvironment env;
};

TEST_F(ContainerLookup, FindsAnExistingDirectoryOwnedByTheUser) {
  makeFolders(root / "group.a");
  EXPECT_EQ(containerURL("group.a"), root / "group.a");
}

TEST_F(ContainerLookup, RefusesWhatIsNotARealDirectoryAndCreatesNothing) {
  writeFile(root / "file", "x");
  fs::create_directory(root / "target");
  // The link leads to a real directory, so its refusal shows that the entry itself is examined and
  // not what it points to.
  fs::create_directory_symlink(root / "target", root / "link");
  EXPECT_FALSE(containerURL("missing"));
  EXPECT_FALSE(fs::exists(root / "missing"));
  EXPECT_FALSE(containerURL("file"));
  EXPECT_FALSE(containerURL("link"));
  EXPECT_FALSE(containerURL(".."));
  EXPECT_FALSE(containerURL("."));
}

TEST_F(ContainerLookup, RefusesADirectoryOwnedBySomeoneElse) {
  // Only root may give a folder away, so the test is skipped for other users instead of failing.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
  fs::create_directory(root / "foreign");
  ASSERT_EQ(::chown((root / "foreign").c_str(), 65534, 65534), 0);
  EXPECT_FALSE(containerURL("foreign"));
}

TEST(AppGroupsRoot, FallsBackToXdgDataHomeThenHome) {
  ScopedEnvironment env;
  env.unset("PLATFORM_APP_GROUPS_DIR");
  env.set("XDG_DATA_HOME", "/data");
  env.set("HOME", "/home/u");
  EXPECT_EQ(platform::foundation::appGroupsRoot(), fs::path("/data/platform/app-groups"));
  // A relative value counts as unset, and the search goes on to HOME. With neither variable left
  // there is no root at all.
  env.set("XDG_DATA_HOME", "relative/ignored");
  EXPECT_EQ(platform::foundation::appGroupsRoot(), fs::path("/home/u/.local/share/platform/app-groups"));
  env.unset("XDG_DATA_HOME");
  env.unset("HOME");
  EXPECT_FALSE(platform::foundation::appGroupsRoot());
}

// A relative root would name another folder in every working directory, so
// the host and an extension started elsewhere would not share a container.
TEST(AppGroupsRoot, ARelativeRootIsIgnoredAsARelativeDataHomeIs) {
  TemporaryDirectory dir;
  fs::create_directories(dir / "groups" / "group.a");
  const auto saved = fs::current_path();
  // The folder "groups/group.a" exists below this directory, so the relative root would be found
  // if it were used.
  fs::current_path(dir.path());
  ScopedEnvironment env;
  env.set("PLATFORM_APP_GROUPS_DIR", "groups");
  env.set("XDG_DATA_HOME", (dir / "data").string());
  const auto root = platform::foundation::appGroupsRoot();
  const auto container = containerURL("group.a");
  // The working directory belongs to the whole process. It is put back before the expectations and
  // before the temporary directory is removed.
  fs::current_path(saved);
  EXPECT_EQ(root, dir / "data" / "platform" / "app-groups");
  EXPECT_FALSE(container);
}

}  // namespace
