/*
 * Checks a lock with two levels: a named one that Holder objects take in turn within the process,
 * and a file lock that a holder adds with lockFile() against other openers. The first tests play
 * the competitor with a second thread or a second open of the same file. The fixture tests wait on
 * a fake clock, whose afterSleep hook frees the lock or cancels the task at a chosen retry. Holder
 * scopes matter throughout, because leaving one is what gives the locks up.
 */
#include "platform/foundation/process_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/support/fake_task_clock.h"
#include "tests/support/process.h"
#include "tests/support/temporary_directory.h"

namespace {

using platform::foundation::CancellationError;
using platform::foundation::ProcessLock;
using platform::foundation::TaskContext;
using plenda::testing::FakeTaskClock;
using plenda::testing::ForeignFileLock;
using plenda::testing::TemporaryDirectory;
namespace fs = std::filesystem;

TEST(ProcessLock, OneLockPerNameForTheWholeProcess) {
  EXPECT_EQ(&ProcessLock::named("process-lock-test"), &ProcessLock::named("process-lock-test"));
  EXPECT_NE(&ProcessLock::named("process-lock-test"), &ProcessLock::named("process-lock-test-2"));

  // A second holder on another thread waits for the first to go away.
  auto& lock = ProcessLock::named("process-lock-test");
  std::atomic<bool> entered{false};
  // Declared outside the block so that it can be joined after the holder is gone; a join inside
  // would deadlock, as the thread waits for that holder.
  std::thread other;
  {
    const ProcessLock::Holder holder(lock);
    other = std::thread([&] {
      const ProcessLock::Holder second(lock);
      entered = true;
    });
    // Gives the thread time to reach its Holder, so that a lock that failed to exclude it would
    // show up as entered being true.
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
    // LOCK_NB makes the refusal come back at once; a blocking flock would hang here, since the
    // holder lives on this same thread.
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
    // A new holder for each name, so no round starts with a file already locked by the one before.
    ProcessLock::Holder holder(ProcessLock::named("process-lock-refusals"));
    EXPECT_THROW(holder.lockFile(dir / name), std::system_error) << name;
  }
  // The link dangles, so an open that followed it and created the file would have left the target
  // behind.
  EXPECT_FALSE(fs::exists(dir / "target"));
}

// Another process keeps the lock file locked, as one that was stopped while
// it held it would: the wait ends when its budget (on the task's clock) has
// run out, when the task is cancelled, or when the lock comes free.
class ForeignLockTest : public ::testing::Test {
 protected:
  ForeignLockTest() : clock(0) { context.clock = &clock; }

  // Returns nullopt when the lock was taken and the error code when lockFile() threw a
  // std::system_error; other exceptions pass through to the test.
  std::optional<std::error_code> lockFailure(ProcessLock::Holder& holder) {
    try {
      holder.lockFile(file, context, kBudget);
    } catch (const std::system_error& error) {
      return error.code();
    }
    return std::nullopt;
  }

  static constexpr std::uint64_t kBudget = 50'000'000;
  // Order matters from here: file is built from dir and foreign from file, and destruction in
  // reverse ends foreign before its directory goes.
  TemporaryDirectory dir;
  const fs::path file = dir / "grid.lock";
  ForeignFileLock foreign{file};
  FakeTaskClock clock;
  TaskContext context;
};

TEST_F(ForeignLockTest, TheWaitEndsWhenItsBudgetRunsOut) {
  ProcessLock::Holder holder(ProcessLock::named("process-lock-budget"));
  EXPECT_EQ(lockFailure(holder), std::error_code(ETIMEDOUT, std::generic_category()));
  EXPECT_EQ(clock.elapsed(), kBudget);
  // Five equal sleeps must fill the budget of 50,000,000 exactly, which makes each retry
  // 10,000,000 ns.
  EXPECT_EQ(clock.sleeps(), std::vector<std::uint64_t>(5, ProcessLock::kFileLockRetryNanoseconds));
}

TEST_F(ForeignLockTest, TheLockIsTakenAsSoonAsItComesFree) {
  clock.afterSleep = [&](FakeTaskClock& c) {
    if (c.sleeps().size() == 3) foreign.release();
  };
  ProcessLock::Holder holder(ProcessLock::named("process-lock-budget"));
  EXPECT_EQ(lockFailure(holder), std::nullopt);
  EXPECT_EQ(clock.elapsed(), 3 * ProcessLock::kFileLockRetryNanoseconds);
  // A return without an error is not enough: a fresh open must be refused, which shows that the
  // lock is really held.
  const int other = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
}

TEST_F(ForeignLockTest, CancellingTheTaskEndsTheWait) {
  clock.afterSleep = [&](FakeTaskClock& c) {
    // Cancelled after the second sleep, so the wait must end before a third: two retries elapsed,
    // well within the budget.
    if (c.sleeps().size() == 2) context.cancellation.cancel();
  };
  ProcessLock::Holder holder(ProcessLock::named("process-lock-budget"));
  EXPECT_THROW(holder.lockFile(file, context, kBudget), CancellationError);
  EXPECT_EQ(clock.elapsed(), 2 * ProcessLock::kFileLockRetryNanoseconds);
}

}  // namespace
