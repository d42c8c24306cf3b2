/*
 * Checks how records are written into the container and how small files are read back, on a real
 * file system. A write encodes the record, checks its size, creates missing folders and then
 * replaces the target in one step, so a failure at any stage must leave the old file and no
 * leftovers. The tests provoke failures with resource limits, links, a umask and misplaced files.
 * Those limits and the umask belong to the whole process, so each is undone before results are
 * inspected.
 */
#include "widgets/channel/container_files.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "tests/channel/channel_fixture.h"
#include "widgets/channel/widget_command_transport.h"

namespace {

namespace fs = std::filesystem;
using plenda::WidgetCommandError;
using plenda::WidgetCommandTransport;
using plenda::WidgetCompletionRequest;
using plenda::WidgetListSelection;
using namespace plenda::testing;

mode_t modeOf(const fs::path& path) {
  // lstat describes a link itself and not what it leads to; the mask also keeps the set-id and
  // sticky bits.
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Fixed values, so that the written bytes can be compared as a whole.
WidgetCompletionRequest sampleRequest() {
  WidgetCompletionRequest request;
  request.requestId = "3f0c1b8e-6a2d-4e1b-9c7a-2b5d8e9f0a11";
  request.accountKey = kAccountKey;
  request.actionToken = "tok-1";
  request.complete = true;
  request.createdAt = 1768449600000;
  request.expiresAt = 1768449610000;
  return request;
}

// A list selection whose encoding has exactly `size` bytes.
WidgetListSelection selectionOfSize(std::size_t size) {
  // Measures the encoding with an empty list id, then fills the id with a letter that needs no
  // escape, so each one adds one byte. The size must not be below that base, or the unsigned
  // difference would wrap.
  WidgetListSelection selection{1, kAccountKey, "", 1};
  const auto base = selection.jsonValue().dump()->size();
  selection.listId.assign(size - base, 'x');
  return selection;
}

// Restores a resource limit when it goes away.
class ScopedLimit {
 public:
  ScopedLimit(int resource, rlim_t soft) : resource_(resource) {
    ::getrlimit(resource_, &saved_);
    // Only the soft limit changes. The hard limit stays as it was, so the destructor can raise the
    // soft one again without privileges.
    rlimit limit = saved_;
    limit.rlim_cur = soft;
    ::setrlimit(resource_, &limit);
  }
  ~ScopedLimit() { ::setrlimit(resource_, &saved_); }

 private:
  int resource_;
  rlimit saved_{};
};

using ContainerFiles = ChannelTest;

TEST_F(ContainerFiles, FindsTheContainerOfTheGroup) {
  EXPECT_EQ(WidgetCommandTransport::containerURL(), container.container());
  {
    // A bundle that names no group and a group without a container give the same error.
    ScopedMainBundle noGroup(std::nullopt, "plenda");
    EXPECT_EQ(commandErrorOf([] { WidgetCommandTransport::containerURL(); }), WidgetCommandError::Case::unavailable);
  }
  ScopedMainBundle unknownGroup("group.nobody.knows", "plenda");
  EXPECT_EQ(commandErrorOf([] { WidgetCommandTransport::containerURL(); }), WidgetCommandError::Case::unavailable);
}

TEST_F(ContainerFiles, WritesCompactSortedJSONWithOwnerOnlyModesIntoNewFolders) {
  // Neither folder exists yet, so both levels have to be created, each with mode 0700.
  const auto target = folder("actions/nested") / "request.json";
  WidgetCommandTransport::writeAtomically(sampleRequest(), target);
  EXPECT_EQ(readFile(target), "{\"accountKey\":\"" + kAccountKey +
                                  "\",\"actionToken\":\"tok-1\",\"complete\":true,\"createdAt\":1768449600000,"
                                  "\"expiresAt\":1768449610000,\"requestId\":\"3f0c1b8e-6a2d-4e1b-9c7a-2b5d8e9f0a11\","
                                  "\"schemaVersion\":1}");
  EXPECT_EQ(modeOf(target), 0600u);
  EXPECT_EQ(modeOf(folder("actions")), 0700u);
  EXPECT_EQ(modeOf(folder("actions/nested")), 0700u);
  // The temporary file used for the write must be gone.
  EXPECT_EQ(folderEntries(folder("actions/nested")), std::vector<std::string>{"request.json"});
}

TEST_F(ContainerFiles, ModesHoldUnderAnyUmaskAndExistingFoldersKeepTheirs) {
  fs::create_directory(folder("shared"));
  fs::permissions(folder("shared"), fs::perms(0755));
  // Under this umask a plain create would turn 0700 into 0500, where no file can be added, and
  // 0600 into 0400. The modes therefore have to be set explicitly.
  const mode_t saved = ::umask(0277);
  WidgetCommandTransport::writeAtomically(sampleRequest(), folder("shared/new") / "a.json");
  WidgetCommandTransport::writeAtomically(sampleRequest(), folder("shared") / "b.json");
  ::umask(saved);
  // A folder that was already there is used without changing its mode.
  EXPECT_EQ(modeOf(folder("shared")), 0755u);
  EXPECT_EQ(modeOf(folder("shared/new")), 0700u);
  EXPECT_EQ(modeOf(folder("shared/new/a.json")), 0600u);
  EXPECT_EQ(modeOf(folder("shared/b.json")), 0600u);
}

TEST_F(ContainerFiles, WritesExactlyTheLimitAndRefusesOneByteMoreBeforeCreatingAnything) {
  const auto exact = selectionOfSize(8192);
  ASSERT_EQ(exact.jsonValue().dump()->size(), 8192u);
  WidgetCommandTransport::writeAtomically(exact, folder("hints") / "exact.json");
  EXPECT_EQ(fs::file_size(folder("hints") / "exact.json"), 8192u);

  const auto over = selectionOfSize(8193);
  EXPECT_EQ(commandErrorOf([&] { WidgetCommandTransport::writeAtomically(over, folder("fresh") / "over.json"); }),
            WidgetCommandError::Case::writeFailed);
  // The size is checked on the encoded text before any folder is made.
  EXPECT_FALSE(fs::exists(folder("fresh")));
}

TEST_F(ContainerFiles, ARecordJSONCannotCarryFailsWithTheEncodersErrorBeforeAnythingIsCreated) {
  auto request = sampleRequest();
  // These bytes are not UTF-8, so no JSON string can hold them. The encoder's exception passes
  // through and does not become writeFailed.
  request.actionToken = "\xff\xfe";
  EXPECT_THROW(WidgetCommandTransport::writeAtomically(request, folder("actions") / "r.json"),
               platform::foundation::JSONEncodingError);
  EXPECT_FALSE(fs::exists(folder("actions")));
}

TEST_F(ContainerFiles, ReplacesTheTargetWholeAndALinkThereWithoutTouchingItsDestination) {
  const auto target = folder("hints") / "hint.json";
  WidgetCommandTransport::writeAtomically(WidgetListSelection{1, kAccountKey, "first", 1}, target);
  WidgetCommandTransport::writeAtomically(WidgetListSelection{1, kAccountKey, "second", 2}, target);
  EXPECT_EQ(WidgetListSelection::decode(readFile(target))->listId, "second");

  const auto elsewhere = folder("elsewhere.json");
  writeFile(elsewhere, "untouched");
  fs::remove(target);
  // Writing through this link would change the file it leads to; replacing the directory entry
  // removes only the link.
  fs::create_symlink(elsewhere, target);
  WidgetCommandTransport::writeAtomically(WidgetListSelection{1, kAccountKey, "third", 3}, target);
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(WidgetListSelection::decode(readFile(target))->listId, "third");
  EXPECT_EQ(modeOf(target), 0600u);
  EXPECT_EQ(readFile(elsewhere), "untouched");
  EXPECT_EQ(folderEntries(folder("hints")), std::vector<std::string>{"hint.json"});
}

TEST_F(ContainerFiles, AFailedWriteLeavesTheTargetAsItWasAndNoTemporaryFile) {
  const auto hints = folder("hints");
  const auto target = hints / "hint.json";
  WidgetCommandTransport::writeAtomically(WidgetListSelection{1, kAccountKey, "old", 1}, target);
  const auto before = readFile(target);
  // Long enough that its encoding cannot fit in the 16 bytes allowed below.
  const auto record = WidgetListSelection{1, kAccountKey, std::string(200, 'n'), 2};
  const auto writeFails = [&](const fs::path& to) {
    return commandErrorOf([&] { WidgetCommandTransport::writeAtomically(record, to); }) ==
           WidgetCommandError::Case::writeFailed;
  };

  {  // The write stops short: the file may not grow past a few bytes.
    // Growing a file past the limit raises this signal, which would end the process. When it is
    // ignored, the write returns an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    ScopedLimit fileSize(RLIMIT_FSIZE, 16);
    EXPECT_TRUE(writeFails(target));
  }
  {  // No descriptor left for the temporary file.
    // dup returns the lowest free descriptor. With the limit set to that number nothing new can be
    // opened, while descriptors already open keep working.
    const int lowest = ::dup(0);
    ::close(lowest);
    ScopedLimit files(RLIMIT_NOFILE, static_cast<rlim_t>(lowest));
    EXPECT_TRUE(writeFails(target));
  }
  // The rename cannot replace a folder that holds something.
  writeFile(hints / "busy.json" / "inside", "x");
  EXPECT_TRUE(writeFails(hints / "busy.json"));
  EXPECT_EQ(readFile(hints / "busy.json" / "inside"), "x");
  // A file stands where a folder should be.
  writeFile(folder("blocked"), "x");
  EXPECT_TRUE(writeFails(folder("blocked") / "sub" / "hint.json"));

  // Read only now, with both limits lifted, since opening the file needs a descriptor.
  EXPECT_EQ(readFile(target), before);
  EXPECT_EQ(folderEntries(hints), (std::vector<std::string>{"busy.json", "hint.json"}));
  EXPECT_EQ(readFile(folder("blocked")), "x");
}

TEST_F(ContainerFiles, BoundedReadsTakeOnlySmallRegularFilesThatAreNoLinks) {
  const auto dir = folder("results");
  writeFile(dir / "exact", std::string(8192, 'a'));
  writeFile(dir / "over", std::string(8193, 'a'));
  writeFile(dir / "empty", "");
  writeFile(dir / "small", "{}");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "small", dir / "link");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  // Opening a fifo for reading normally blocks until a writer comes, so the reader has to refuse
  // it without waiting.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory_symlink(dir, folder("linked-results"));

  EXPECT_EQ(plenda::readBoundedFile(dir / "exact"), std::string(8192, 'a'));
  // An empty file is a successful read of no bytes, distinct from the empty optional of a refusal.
  EXPECT_EQ(plenda::readBoundedFile(dir / "empty"), "");
  EXPECT_EQ(plenda::readBoundedFile(dir / "small"), "{}");
  // A missing file looks the same as a refused one here; a caller that must tell them apart needs
  // a check of its own.
  for (const char* name : {"over", "folder", "link", "dangling", "fifo", "missing"}) {
    EXPECT_FALSE(plenda::readBoundedFile(dir / name)) << name;
  }
  // A linked folder could lead anywhere: refused, though the file is fine.
  EXPECT_FALSE(plenda::readBoundedFile(folder("linked-results") / "small"));
}

}  // namespace
