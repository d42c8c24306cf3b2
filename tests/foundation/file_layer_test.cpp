/*
 * Tests the file helpers on real files, mostly in a temporary folder: bounded reads, ownership of
 * descriptors and atomic writes. readRegularFile refuses by giving nothing, FileDescriptor reports
 * through a bool and errno, and writeFileAtomically throws std::system_error. An atomic write goes
 * through a temporary file that is renamed onto the target, so the tests also look at modes,
 * leftovers and the names of those temporaries.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/bounded_read.h"
#include "platform/foundation/file_descriptor.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using platform::foundation::FileDescriptor;
using platform::foundation::isTemporaryFileName;
using platform::foundation::readRegularFile;
using platform::foundation::SymbolicLinks;
using platform::foundation::temporaryFileName;
using platform::foundation::writeFileAtomically;
using plenda::testing::folderEntries;
using plenda::testing::readFile;
using plenda::testing::TemporaryDirectory;
using plenda::testing::writeFile;

// Small enough that a file of exactly the limit and one a byte longer are cheap to make, and that
// a process's status file in /proc exceeds it.
constexpr std::size_t kLimit = 64;

// Gives nullopt for a refused file and "" for an empty one, which the table below keeps apart. The
// bytes are copied into a string because the view points into a result that ends with this
// function.
std::optional<std::string> read(const fs::path& file, SymbolicLinks links) {
  const auto bytes = readRegularFile(file, {.maxBytes = kLimit, .links = links, .padding = 0});
  if (!bytes) return std::nullopt;
  return std::string(bytes->view());
}

// lstat looks at a link itself, not at its target. The mask 07777 drops the file type and keeps
// the permission, set-id and sticky bits. After a failed lstat the zeroed status makes the result
// 0, and the test is marked as failed.
mode_t modeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Restores the process's umask when it goes away.
class ScopedUmask {
 public:
  // umask has no call that only reads: it sets the new mask and returns the old one, so saving and
  // setting are one step.
  explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

TEST(BoundedRead, RefusesEveryFileThatIsNotASmallRegularOne) {
  TemporaryDirectory dir;
  writeFile(dir / "exact", std::string(kLimit, 'a'));
  writeFile(dir / "over", std::string(kLimit + 1, 'a'));
  writeFile(dir / "empty", "");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "exact", dir / "link");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The link leads back to the folder itself, so linked-folder/exact is the same file as exact,
  // reached through a linked folder.
  fs::create_directory_symlink(dir.path(), dir / "linked-folder");

  constexpr auto kFollowed = SymbolicLinks::followed;
  constexpr auto kAtFile = SymbolicLinks::refusedAtFile;
  constexpr auto kAtFolder = SymbolicLinks::refusedAtFileAndFolder;
  const std::string exact(kLimit, 'a');
  const struct {
    const char* kind;
    fs::path file;
    // The result expected under each of the three policies. An empty optional, written {}, means
    // refused, while "" means read and found empty.
    std::optional<std::string> followed, atFile, atFolder;
  } cases[] = {
      {"regular, exactly the limit", dir / "exact", exact, exact, exact},
      {"empty", dir / "empty", "", "", ""},
      {"one byte over the limit", dir / "over", {}, {}, {}},
      {"missing", dir / "missing", {}, {}, {}},
      {"folder", dir / "folder", {}, {}, {}},
      // Opened without blocking: a FIFO nobody writes to does not hang the read.
      {"FIFO", dir / "fifo", {}, {}, {}},
      {"device", "/dev/zero", {}, {}, {}},
      // Reports 0 bytes, then gives more than the limit: a file that grew.
      {"growing", "/proc/" + std::to_string(::getpid()) + "/status", {}, {}, {}},
      // Reports 0 bytes, then gives a few: read whole all the same.
      {"grown within the limit", "/proc/sys/kernel/ostype", "Linux\n", "Linux\n", "Linux\n"},
      {"link to a small file", dir / "link", exact, {}, {}},
      {"dangling link", dir / "dangling", {}, {}, {}},
      {"small file in a linked folder", dir / "linked-folder" / "exact", exact, exact, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.file, kFollowed), c.followed) << c.kind;
    EXPECT_EQ(read(c.file, kAtFile), c.atFile) << c.kind;
    // Only the last case sets this policy apart from refusedAtFile: there the file is a plain one
    // and its folder is the link.
    EXPECT_EQ(read(c.file, kAtFolder), c.atFolder) << c.kind;
  }
}

TEST(BoundedRead, PadsTheBytesWithZerosThatAreNotPartOfThem) {
  TemporaryDirectory dir;
  writeFile(dir / "doc", "{}");
  const auto bytes = readRegularFile(
      dir / "doc", {.maxBytes = kLimit, .links = SymbolicLinks::followed, .padding = 8});
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->view(), "{}");
  // The view ends after the 2 bytes of "{}", so the padding is read through data() from offset 2.
  // The explicit length 8 is needed because a string built from the pointer alone would stop at
  // the first zero.
  EXPECT_EQ(std::string(bytes->data() + 2, 8), std::string(8, '\0'));
}

TEST(FileDescriptor, ClosesOnceOnEveryWayOutAndDropsTheErrorOfAQuietClose) {
  int number = -1;
  {
    const FileDescriptor file(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(file.isOpen());
    number = file.get();
  }
  // F_GETFD fails on a number that is not open, which shows that leaving the block closed it. The
  // number is copied out beforehand because its owner is gone by now.
  EXPECT_EQ(::fcntl(number, F_GETFD), -1);

  FileDescriptor first(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  number = first.get();
  FileDescriptor second(std::move(first));
  EXPECT_FALSE(first.isOpen());  // a moved-from owner holds nothing
  EXPECT_EQ(second.get(), number);
  EXPECT_TRUE(second.close());
  EXPECT_FALSE(second.isOpen());
  EXPECT_EQ(::fcntl(number, F_GETFD), -1);

  // A descriptor that is closed already: the close fails, quietly.
  FileDescriptor stale(number);
  // The number must stay unused from the close above to the end of the test. A new open takes the
  // lowest free number, so one placed in between could get this one and be closed here by mistake.
  stale.closeQuietly();
  EXPECT_FALSE(stale.isOpen());
  // Unlike closeQuietly, close tells its caller that the descriptor was not open.
  EXPECT_FALSE(FileDescriptor(number).close());
}

TEST(FileDescriptor, WritesAllOrTellsWhyNot) {
  TemporaryDirectory dir;
  {
    const FileDescriptor file(::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    EXPECT_TRUE(file.writeAll(std::string(100000, 'x')));
  }
  EXPECT_EQ(readFile(dir / "out"), std::string(100000, 'x'));
  const FileDescriptor readOnly(::open((dir / "out").c_str(), O_RDONLY | O_CLOEXEC));
  // Cleared first, so that the EBADF checked below can only come from this write and not from an
  // earlier call.
  errno = 0;
  EXPECT_FALSE(readOnly.writeAll("y"));
  EXPECT_EQ(errno, EBADF);
}

TEST(AtomicWrite, SetsTheModesItIsGivenWhateverTheUmask) {
  TemporaryDirectory dir;
  fs::create_directory(dir / "shared");
  // Set explicitly, since the mode create_directory gives depends on the umask the tests were
  // started with.
  fs::permissions(dir / "shared", fs::perms(0755));
  // This mask would turn 0644 and 0600 into 0400, and 0700 into 0500, a folder its owner cannot
  // add to. The expected modes therefore appear only if they are set apart from the creation. It
  // is put in place after the shared folder is made.
  const ScopedUmask mask(0277);
  writeFileAtomically(dir / "picture.png", "png",
                      {.mode = fs::perms(0644), .folderMode = std::nullopt, .below = std::nullopt});
  writeFileAtomically(
      dir / "shared" / "new" / "deeper" / "record.json", "{}",
      {.mode = fs::perms(0600), .folderMode = fs::perms(0700), .below = std::nullopt});
  EXPECT_EQ(modeOf(dir / "picture.png"), 0644u);
  EXPECT_EQ(modeOf(dir / "shared" / "new" / "deeper" / "record.json"), 0600u);
  EXPECT_EQ(modeOf(dir / "shared" / "new"), 0700u);
  EXPECT_EQ(modeOf(dir / "shared" / "new" / "deeper"), 0700u);
  // folderMode applies to the folders the write has to make; one that was there already keeps its
  // mode.
  EXPECT_EQ(modeOf(dir / "shared"), 0755u);
  EXPECT_EQ(readFile(dir / "picture.png"), "png");
}

TEST(AtomicWrite, AFailureTellsTheStepAndLeavesTheTargetAsItWas) {
  TemporaryDirectory dir;
  writeFile(dir / "target", "old");
  writeFile(dir / "busy" / "inside", "x");
  // Runs a write and gives its error code, or nullopt if it went through. Another kind of
  // exception passes on and fails the test. Comparing two error codes compares the category as
  // well as the number, so ENOENT has to come in the generic category.
  const auto failure = [](const std::function<void()>& write) -> std::optional<std::error_code> {
    try {
      write();
    } catch (const std::system_error& error) {
      return error.code();
    }
    return std::nullopt;
  };
  // Without folderMode the folder is not made.
  EXPECT_EQ(failure([&] { writeFileAtomically(dir / "missing" / "target", "new"); }),
            std::error_code(ENOENT, std::generic_category()));
  EXPECT_FALSE(fs::exists(dir / "missing"));
  // A folder that holds something cannot be replaced by a file.
  EXPECT_TRUE(failure([&] { writeFileAtomically(dir / "busy", "new"); }));
  // A file stands where a folder should be made.
  EXPECT_EQ(failure([&] {
              writeFileAtomically(
                  dir / "target" / "sub" / "file", "new",
                  {.mode = fs::perms(0600), .folderMode = fs::perms(0700), .below = std::nullopt});
            }),
            std::error_code(ENOTDIR, std::generic_category()));
  EXPECT_EQ(readFile(dir / "target"), "old");
  EXPECT_EQ(readFile(dir / "busy" / "inside"), "x");
  // Listing the whole folder shows that the failed writes left no temporary file behind, besides
  // not touching the two entries.
  EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"busy", "target"}));
}

// The name each write's temporary file has is one that the recogniser knows,
// so that a sweep finds what a writer killed before its rename left; each is
// fresh. The names are watched as the writes make them.
TEST(AtomicWrite, ItsTemporariesAreKnownByTheirNames) {
  TemporaryDirectory dir;
  // Without IN_NONBLOCK the reading loop below would hang once the queue is empty; with it, read
  // returns -1 and the loop ends.
  FileDescriptor watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  ASSERT_TRUE(watch.isOpen());
  // Only creations are watched. The rename onto target counts as a move, so that name is not
  // reported, and the watch does not reach into subfolders, so inside is not either.
  ASSERT_GE(::inotify_add_watch(watch.get(), dir.path().c_str(), IN_CREATE), 0);
  writeFileAtomically(dir / "target", "first");
  writeFileAtomically(dir / "target", "second");
  writeFile(dir / "busy" / "inside", "x");
  // This write fails only after its temporary was made, so it adds a third name to those of the
  // two writes above.
  EXPECT_THROW(writeFileAtomically(dir / "busy", "new"), std::system_error);

  std::set<std::string> made;
  // The kernel writes inotify_event records into this buffer and they are read in place, so it
  // needs their alignment.
  alignas(inotify_event) char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(watch.get(), buffer, sizeof buffer)) > 0) {
    // One read can return several events of different lengths, so the inner loop walks through
    // them until it reaches the bytes received.
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      const std::string name = event->len > 0 ? event->name : "";
      // The folder made for the failing write is the one created entry that is not a temporary.
      if (name != "busy") made.insert(name);
      // len counts the name with its terminating and padding zeros, so header plus len is where
      // the next event starts.
      at += sizeof(inotify_event) + event->len;
    }
  }
  EXPECT_EQ(made.size(), 3u);  // one fresh name for each write
  for (const auto& name : made) EXPECT_TRUE(isTemporaryFileName(name)) << name;

  for (int i = 0; i < 100; ++i) {
    const auto name = temporaryFileName();
    EXPECT_TRUE(isTemporaryFileName(name)) << name;
    // insert gives false for a name already present. As made still holds the three watched names,
    // a new one must differ from those too.
    EXPECT_TRUE(made.insert(name).second) << name;
  }
  // Each text below falls short of a dot, a whole UUID and .tmp: the UUID or the dot is missing,
  // the ending is wrong, longer or absent, or the UUID lacks its first digit.
  const std::string uuid = "0f8e2a52-6a3b-4c1d-9e7f-0123456789ab";
  for (const auto& other :
       {std::string("keep.tmp"), std::string(".tmp"), uuid + ".tmp", "." + uuid + ".tmp.bak",
        "." + uuid + ".json", "." + uuid.substr(1) + ".tmp", "." + uuid}) {
    EXPECT_FALSE(isTemporaryFileName(other)) << other;
  }
}

}  // namespace
