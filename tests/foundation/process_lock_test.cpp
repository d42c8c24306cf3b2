#include "platform/foundation/process_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "tests/support/temporary_directory.h"

namespace {

using platform::foundation::ProcessLock;
using plenda::testing::TemporaryDirectory;
namespace fs = std::filesystem;

TEST(ProcessLock, OneLockPerNameForTheWholeProcess) {
  EXPECT_EQ(&ProcessLock::named("process-lock-test"), &ProcessLock::named("process-lock-test"));
  EXPECT_NE(&ProcessLock::named("process-lock-test"), &ProcessLock::named("process-lock-test-2"));

  // A second holder on another thread waits for the first to go away.
  auto& lock = ProcessLock::named("process-lock-test");
  std::atomic<bool> entered{false};
  std::thread other;
  {
    const ProcessLock::Holder holder(lock);
    other = std::thread([&] {
      const ProcessLock::Holder second(lock);
      entered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
  }
  other.join();
  EXPECT_TRUE(entered.load());
}

TEST(ProcessLock, TheFileLockExcludesOtherOpenersUntilTheHolderGoes) {
  TemporaryDirectory dir;
  const auto file = dir / "grid.lock";
  {
    ProcessLock::Holder holder(ProcessLock::named("process-lock-file-test"));
    holder.lockFile(file);
    holder.lockFile(file);  // held already: nothing more
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Another open file description, as another process has, cannot take it.
    const int other = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
  }
  const int after = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(after, 0);
  EXPECT_EQ(::flock(after, LOCK_EX | LOCK_NB), 0);
  ::close(after);
}

TEST(ProcessLock, OnlyARegularFileReachedWithoutALinkIsALockFile) {
  TemporaryDirectory dir;
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "target", dir / "link");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (const char* name : {"folder", "link", "fifo", "missing-folder/lock"}) {
    ProcessLock::Holder holder(ProcessLock::named("process-lock-refusals"));
    EXPECT_THROW(holder.lockFile(dir / name), std::system_error) << name;
  }
  EXPECT_FALSE(fs::exists(dir / "target"));
}

}  // namespace
