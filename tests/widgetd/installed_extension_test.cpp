/*
 * Checks how a widget extension is read from disk, how its answer about the kinds it offers is
 * parsed, and how app group containers are set up. The bundle tests build small .appex folders
 * under a temporary directory and read them back, while the kinds test passes JSON text straight
 * to the parser. The container tests first point PLATFORM_APP_GROUPS_DIR into their temporary
 * directory, so that setting has to come before the first call. Bad input is expected to end in
 * ExtensionError in all three areas.
 */
#include "platform/widgetd/installed_extension.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/widgetd/app_group_provisioning.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_directory.h"

namespace {

using platform::widgetd::ExtensionBundle;
using platform::widgetd::ExtensionError;
using platform::widgetd::parseKinds;
using platform::widgetd::provisionAppGroup;
using plenda::testing::ScopedEnvironment;
using plenda::testing::TemporaryDirectory;
using plenda::testing::writeFile;
namespace fs = std::filesystem;

// The entries go in unescaped, so callers pass finished key and value elements; an empty string
// gives a well-formed plist with an empty dict.
std::string infoPlist(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries +
         "</dict></plist>\n";
}

// An extension bundle with an executable "Ext" and the given Info.plist entries.
fs::path makeBundle(const fs::path& appex, const std::string& entries) {
  writeFile(appex / "Contents/Info.plist", infoPlist(entries));
  writeFile(appex / "Contents/MacOS/Ext", "#!/bin/sh\n");
  // Replaces the whole mode with 0700, since a newly written file normally has no execute bit.
  fs::permissions(appex / "Contents/MacOS/Ext", fs::perms::owner_all);
  return appex;
}

// The smallest set of entries that reads successfully; tests append further keys to it, so a
// failure then comes from what they added.
const std::string kNamed =
    "<key>CFBundleIdentifier</key><string>test.ext</string><key>CFBundleExecutable</"
    "key><string>Ext</string>";

TEST(ExtensionBundle, ReadsItsSettingsAndFindsItsApplication) {
  TemporaryDirectory dir;
  const auto appex =
      makeBundle(dir / "Host.app/Contents/PlugIns/Ext.appex",
                 kNamed + "<key>PlatformAppGroups</key><array><string>group.a</string></array>");
  const auto bundle = ExtensionBundle::read(appex);
  EXPECT_EQ(bundle.identifier, "test.ext");
  EXPECT_EQ(bundle.executable, appex / "Contents/MacOS/Ext");
  EXPECT_EQ(bundle.appGroups, std::vector<std::string>{"group.a"});
  EXPECT_EQ(bundle.hostApplication, dir / "Host.app");

  // No .app folder encloses this bundle and it names no groups: both are optional, giving nullopt
  // and an empty list.
  const auto alone = makeBundle(dir / "Alone.appex", kNamed);
  EXPECT_EQ(ExtensionBundle::read(alone).hostApplication, std::nullopt);
  EXPECT_TRUE(ExtensionBundle::read(alone).appGroups.empty());
}

TEST(ExtensionBundle, RefusesWhatIsNoUsableBundle) {
  TemporaryDirectory dir;
  const std::pair<std::string, std::string> cases[] = {
      {"NoPlist.appex", ""},
      {"NoIdentifier.appex", "<key>CFBundleExecutable</key><string>Ext</string>"},
      {"PathExecutable.appex",
       "<key>CFBundleIdentifier</key><string>x</string><key>CFBundleExecutable</key><string>../"
       "Ext</string>"},
      {"MissingExecutable.appex",
       "<key>CFBundleIdentifier</key><string>x</string><key>CFBundleExecutable</key><string>Other</"
       "string>"},
      {"BadGroups.appex", kNamed + "<key>PlatformAppGroups</key><string>group.a</string>"},
  };
  for (const auto& [name, entries] : cases) {
    makeBundle(dir / name, entries);
    // Empty entries mark the case with no plist at all; without this removal it would test an
    // empty dict instead.
    if (entries.empty()) fs::remove(dir / name / "Contents/Info.plist");
    EXPECT_THROW(ExtensionBundle::read(dir / name), ExtensionError) << name;
  }
  EXPECT_THROW(ExtensionBundle::read(dir / "Missing.appex"), ExtensionError);
  // The same contents were accepted as Alone.appex, so only the folder's name, lacking .appex, can
  // be the reason for refusal.
  makeBundle(dir / "Plain", kNamed);
  EXPECT_THROW(ExtensionBundle::read(dir / "Plain"), ExtensionError);
}

TEST(Kinds, ReadsTheDeclaredKindsAndRefusesMalformedOnes) {
  // The second kind leaves out displayName and has an empty families list; both are accepted, and
  // it then supports no family.
  const auto kinds = parseKinds(
      R"({"kinds":[{"kind":"DayPlenda","displayName":"列表","families":["small","medium"]},)"
      R"({"kind":"TomatoFocus","families":[]}]})");
  // Stops the test on a wrong count, before the elements are indexed.
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds[0].displayName, "列表");
  EXPECT_TRUE(kinds[0].supports("medium"));
  EXPECT_FALSE(kinds[0].supports("large"));
  EXPECT_FALSE(kinds[1].supports("small"));
  // In order: no text, no kinds, kinds not an array, an entry without its kind, one without
  // families, an unknown family, and the same kind twice.
  for (const char* answer :
       {"", "{}", R"({"kinds":{}})", R"({"kinds":[{"families":[]}]})",
        R"({"kinds":[{"kind":"A"}]})", R"({"kinds":[{"kind":"A","families":["huge"]}]})",
        R"({"kinds":[{"kind":"A","families":[]},{"kind":"A","families":[]}]})"}) {
    EXPECT_THROW(parseKinds(answer), ExtensionError) << answer;
  }
}

TEST(AppGroupProvisioning, CreatesAMissingContainerAndUsesAnExistingOneAsItIs) {
  TemporaryDirectory dir;
  ScopedEnvironment environment;
  environment.set("PLATFORM_APP_GROUPS_DIR", (dir / "groups").string());
  // The groups folder doesn't exist yet either, so the call has to create the parent along with
  // the container.
  const auto made = provisionAppGroup("group.new");
  EXPECT_EQ(made, dir / "groups/group.new");
  struct stat info {};
  ASSERT_EQ(::stat(made.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  fs::create_directories(dir / "groups/group.old");
  // 0700 with 0040 gives 0740, which differs from the mode of a new container, so resetting it to
  // 0700 would show below.
  fs::permissions(dir / "groups/group.old", fs::perms::owner_all | fs::perms::group_read);
  writeFile(dir / "groups/group.old/snapshot.json", "{}");
  EXPECT_EQ(provisionAppGroup("group.old"), dir / "groups/group.old");
  ASSERT_EQ(::stat((dir / "groups/group.old").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0740u);  // left as it was
  EXPECT_TRUE(fs::exists(dir / "groups/group.old/snapshot.json"));
}

TEST(AppGroupProvisioning, RefusesLinksFilesAndInvalidIdentifiers) {
  TemporaryDirectory dir;
  ScopedEnvironment environment;
  environment.set("PLATFORM_APP_GROUPS_DIR", (dir / "groups").string());
  fs::create_directories(dir / "elsewhere");
  fs::create_directories(dir / "groups");
  // The link leads to a real folder, so a check that followed links would take it for a usable
  // container.
  fs::create_directory_symlink(dir / "elsewhere", dir / "groups/group.link");
  writeFile(dir / "groups/group.file", "");
  for (const char* identifier : {"group.link", "group.file", "", "..", "group/other", "group_a"}) {
    EXPECT_THROW(provisionAppGroup(identifier), ExtensionError) << identifier;
  }
  // Refusing must also leave no trace: nothing was created through the link.
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

}  // namespace
