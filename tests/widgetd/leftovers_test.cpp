#include "platform/widgetd/leftovers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/entry_removal.h"
#include "platform/foundation/file_descriptor.h"
#include "platform/widgetd/drawing_files.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using platform::foundation::FileDescriptor;
using platform::foundation::removeEntry;
using platform::foundation::temporaryFileName;
using platform::widgetd::DrawingFiles;
using platform::widgetd::isServiceTemporary;
using platform::widgetd::ServicePaths;
using platform::widgetd::sweepTemporaries;
using plenda::testing::folderEntries;
using plenda::testing::readFile;
using plenda::testing::TemporaryDirectory;
using plenda::testing::writeFile;

constexpr const char* kUUID = "0f8e2a52-6a3b-4c1d-9e7f-0123456789ab";

TEST(Leftovers, KnowsTheServicesTemporariesByName) {
  const std::string uuid = kUUID;
  const std::tuple<std::string, bool, bool> cases[] = {
      // name, in pictures/, a temporary
      {"." + uuid + ".tmp", false, true},
      {"." + uuid + ".tmp", true, true},
      {".w1." + uuid + ".png", true, true},
      {".w12." + uuid + ".json", true, true},
      {".my-widget_2." + uuid + ".png", true, true},
      {".w1." + uuid + ".png", false, false},  // drawings are made in pictures/ only
      {"w1.png", true, false},
      {"w1.json", true, false},
      {"index.html", true, false},
      {"desktop.json", false, false},
      {"desktop.json.damaged", false, false},
      {"widgetd.lock", false, false},
      {"keep.tmp", false, false},
      {"." + uuid + ".tmp.bak", false, false},
      {uuid + ".tmp", false, false},
      {".w1.not-a-uuid.png", true, false},
      {"." + uuid + ".png", true, false},  // no id
      {".w.1." + uuid + ".png", true, false},
      {".w1." + uuid + ".svg", true, false},
      {".w1." + uuid.substr(1) + ".png", true, false},
  };
  for (const auto& [name, inPictures, temporary] : cases) {
    EXPECT_EQ(isServiceTemporary(name, inPictures), temporary) << name << " " << inPictures;
  }
}

// Every name the service makes for a temporary is one its sweep takes: a
// file written whole anywhere in the state, a drawing of any widget in
// pictures/ only; and none is made that it would not know.
TEST(Leftovers, KnowsEveryNameTheServiceMakesForItsTemporaries) {
  const fs::path pictures = "/state/pictures";
  for (const std::string& id : {std::string("w1"), std::string("w9223372036854775806"),
                                std::string("my-widget_2"), std::string(64, 'x')}) {
    SCOPED_TRACE(id);
    const auto drawing = DrawingFiles::fresh(pictures, id);
    EXPECT_EQ(drawing.picture.extension(), ".png");  // the suffix says what to draw
    EXPECT_EQ(drawing.tree.extension(), ".json");
    for (const auto& made : {drawing.picture, drawing.tree}) {
      EXPECT_EQ(made.parent_path(), pictures);
      EXPECT_TRUE(isServiceTemporary(made.filename().string(), true)) << made;
      EXPECT_FALSE(isServiceTemporary(made.filename().string(), false)) << made;
    }
    EXPECT_NE(DrawingFiles::fresh(pictures, id).picture, drawing.picture);
  }
  for (const std::string& id : {std::string(), std::string("-w"), std::string("w.1"),
                                std::string("w/1"), std::string(".."), std::string(65, 'x')}) {
    EXPECT_THROW(DrawingFiles::fresh(pictures, id), std::invalid_argument) << id;
  }
  const auto written = temporaryFileName();
  EXPECT_TRUE(isServiceTemporary(written, false)) << written;
  EXPECT_TRUE(isServiceTemporary(written, true)) << written;
}

// What an extension or a kill left at a temporary's name goes whatever it
// is, and nothing it leads to is touched.
TEST(Leftovers, SweepsTemporariesOfEveryKindWithoutFollowingLinks) {
  TemporaryDirectory dir;
  const ServicePaths paths{dir / "state"};
  const auto pictures = paths.pictures();
  const auto outside = dir / "outside";
  writeFile(outside / "precious.txt", "keep me");
  fs::create_directories(outside / "folder");
  writeFile(outside / "folder/inner.txt", "keep me too");

  const std::string uuid = kUUID;
  const auto file = pictures / (".w1." + uuid + ".png");
  const auto folder = pictures / (".w1." + uuid + ".json");
  const auto linkToFolder = pictures / (".w2." + uuid + ".png");
  const auto linkToFile = pictures / (".w2." + uuid + ".json");
  const auto fifo = pictures / (".w3." + uuid + ".png");
  const auto socketPath = pictures / (".w3." + uuid + ".json");
  const auto dangling = pictures / (".w4." + uuid + ".png");
  const auto pictureTemporary = pictures / ("." + uuid + ".tmp");
  const auto stateTemporary = paths.state / ("." + uuid + ".tmp");
  writeFile(file, "half a picture");
  writeFile(folder / "a/b/c.txt", "deep");
  fs::create_directory_symlink(outside, folder / "a/link-out");
  fs::create_symlink(outside / "precious.txt", folder / "a/b/file-link");
  ::chmod((folder / "a/b").c_str(), 0500);
  fs::create_directory_symlink(outside / "folder", linkToFolder);
  fs::create_symlink(outside / "precious.txt", linkToFile);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Bound under a short name, then moved: a socket's path may be only a
  // little over 100 bytes long, and the temporary folder's may be long.
  const auto bound = dir / "s";
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(bound.native().size(), sizeof address.sun_path);
  std::strncpy(address.sun_path, bound.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(listening);
  fs::rename(bound, socketPath);
  fs::create_symlink(dir / "nowhere", dangling);
  writeFile(pictureTemporary, "half an index");
  writeFile(stateTemporary, "half a desktop");
  // Never the service's own files, nor names that are not its temporaries.
  writeFile(paths.desktop(), "{}");
  writeFile(pictures / "w1.png", "picture");
  writeFile(pictures / "keep.tmp", "someone's");

  const auto swept = sweepTemporaries(paths);
  EXPECT_EQ(swept.removed, 9u);
  EXPECT_TRUE(swept.problems.empty()) << swept.problems.front();
  EXPECT_EQ(folderEntries(pictures), (std::vector<std::string>{"keep.tmp", "w1.png"}));
  EXPECT_EQ(folderEntries(paths.state), (std::vector<std::string>{"desktop.json", "pictures"}));
  EXPECT_EQ(readFile(outside / "precious.txt"), "keep me");
  EXPECT_EQ(readFile(outside / "folder/inner.txt"), "keep me too");
  EXPECT_EQ(folderEntries(outside), (std::vector<std::string>{"folder", "precious.txt"}));

  // Nothing there to sweep, or no state yet: nothing to do.
  EXPECT_EQ(sweepTemporaries(paths).removed, 0u);
  const auto none = sweepTemporaries(ServicePaths{dir / "none"});
  EXPECT_EQ(none.removed, 0u);
  EXPECT_TRUE(none.problems.empty());
}

// A folder of any depth goes, with its owner's rights restored where its
// modes keep them out.
TEST(Leftovers, RemovesAFolderOfAnyDepth) {
  TemporaryDirectory dir;
  fs::create_directories(dir / "top");
  // Deeper than a path may be long, made a level at a time through
  // descriptors (the working folder stays where it is: the folder goes).
  FileDescriptor level(::open((dir / "top").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (int depth = 0; depth < 600; ++depth) {
    ASSERT_TRUE(level.isOpen());
    ASSERT_EQ(::mkdirat(level.get(), "level-with-a-long-name", 0700), 0);
    ASSERT_TRUE(
        FileDescriptor(::openat(level.get(), "file", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600))
            .isOpen());
    level = FileDescriptor(
        ::openat(level.get(), "level-with-a-long-name", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  ASSERT_EQ(::fchmod(level.get(), 0), 0);
  level.closeQuietly();
  EXPECT_TRUE(removeEntry(dir / "top"));
  EXPECT_TRUE(folderEntries(dir.path()).empty());
  EXPECT_TRUE(removeEntry(dir / "top"));  // nothing there: nothing left
}

// Its owner removes a tree whatever the modes of its folders, at any depth,
// as rm -rf does: a folder that keeps them out of reading, searching or
// writing it (so that its entries cannot go, or it cannot be moved) is given
// their rights. What a link inside leads to keeps its modes and contents.
TEST(Leftovers, RemovesATreeWhateverTheModesOfItsFolders) {
  const std::string folders[] = {"top", "top/a", "top/a/b", "top/a/b/c"};
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, mode_t>> modes;  // deepest first
  };
  std::vector<Case> cases;
  for (const mode_t mode : {0000, 0100, 0300, 0500, 0600}) {
    for (const auto& folder : folders) {
      std::ostringstream name;
      name << folder << " " << std::oct << mode;
      cases.push_back({name.str(), {{folder, mode}}});
    }
  }
  cases.push_back(
      {"all read-only", {{"top/a/b/c", 0500}, {"top/a/b", 0500}, {"top/a", 0500}, {"top", 0500}}});
  cases.push_back(
      {"all shut", {{"top/a/b/c", 0000}, {"top/a/b", 0000}, {"top/a", 0000}, {"top", 0000}}});
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    TemporaryDirectory dir;
    writeFile(dir / "outside/kept.txt", "keep me");
    ASSERT_EQ(::chmod((dir / "outside").c_str(), 0500), 0);
    for (const auto& folder : folders) {
      writeFile(dir / folder / "file", "content");
      ASSERT_EQ(::chmod((dir / folder / "file").c_str(), 0), 0);
    }
    fs::create_directory_symlink(dir / "outside", dir / "top/a/b/link");
    for (const auto& [folder, mode] : test.modes)
      ASSERT_EQ(::chmod((dir / folder).c_str(), mode), 0);

    EXPECT_TRUE(removeEntry(dir / "top")) << std::strerror(errno);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"outside"});
    struct stat outside {};
    ASSERT_EQ(::stat((dir / "outside").c_str(), &outside), 0);
    EXPECT_EQ(outside.st_mode & 07777, 0500u);
    EXPECT_EQ(readFile(dir / "outside/kept.txt"), "keep me");
    ::chmod((dir / "outside").c_str(), 0700);
  }
}

}  // namespace
