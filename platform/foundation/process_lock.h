#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "platform/foundation/file_descriptor.h"
#include "platform/foundation/task_context.h"

namespace platform::foundation {

// A lock that the platform scopes to "the extension process". Here several
// extension processes run at once, so besides a process-wide mutex (made on
// first use and never released) a holder also takes an exclusive advisory
// lock (flock) on a lock file that every process opens by the same path.
class ProcessLock {
 public:
  // How long a holder waits for the file lock, and how often it tries.
  static constexpr std::uint64_t kFileLockBudgetNanoseconds = 3'000'000'000;
  static constexpr std::uint64_t kFileLockRetryNanoseconds = 10'000'000;

  // The process-wide lock of this name; the same object for every call.
  static ProcessLock& named(std::string_view name);

  // Holds the lock from construction until it goes away, on every way out.
  // The mutex is taken at once; the file lock when lockFile is called (the
  // caller may first have to find the folder that holds the file). Both are
  // released in the reverse order.
  class Holder {
   public:
    explicit Holder(ProcessLock& lock);
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    // Opens the lock file (created owner-only when missing; never through a
    // symbolic link, and it must be a regular file) and takes its exclusive
    // lock. Another process may hold it, even one that was stopped while it
    // held it, so the lock is tried without blocking, at once and then every
    // kFileLockRetryNanoseconds, until `budgetNanoseconds` have passed on the
    // task's clock. Throws std::system_error when the file cannot be opened
    // or locked (ETIMEDOUT when the budget ran out), and CancellationError
    // when the task is cancelled while it waits. Calling it again while the
    // file is held does nothing.
    void lockFile(const std::filesystem::path& file, const TaskContext& task = {},
                  std::uint64_t budgetNanoseconds = kFileLockBudgetNanoseconds);

   private:
    std::unique_lock<std::mutex> mutex_;
    // Declared after the mutex, so it goes first: closing it drops the file lock.
    FileDescriptor file_;
  };

  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;

 private:
  ProcessLock() = default;
  std::mutex mutex_;
};

}  // namespace platform::foundation
