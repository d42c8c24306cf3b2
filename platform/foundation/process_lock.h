#pragma once

#include <filesystem>
#include <mutex>
#include <string_view>

namespace platform::foundation {

// A lock that the platform scopes to "the extension process". Here several
// extension processes run at once, so besides a process-wide mutex (made on
// first use and never released) a holder also takes an exclusive advisory
// lock (flock) on a lock file that every process opens by the same path.
class ProcessLock {
 public:
  // The process-wide lock of this name; the same object for every call.
  static ProcessLock& named(std::string_view name);

  // Holds the lock from construction until it goes away, on every way out.
  // The mutex is taken at once; the file lock when lockFile is called (the
  // caller may first have to find the folder that holds the file). Both are
  // released in the reverse order.
  class Holder {
   public:
    explicit Holder(ProcessLock& lock);
    ~Holder();
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    // Opens the lock file (created owner-only when missing; never through a
    // symbolic link, and it must be a regular file) and waits for its
    // exclusive lock. Throws std::system_error when the file cannot be
    // opened or locked. Calling it again while the file is held does nothing.
    void lockFile(const std::filesystem::path& file);

   private:
    std::unique_lock<std::mutex> mutex_;
    int fd_ = -1;
  };

  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;

 private:
  ProcessLock() = default;
  std::mutex mutex_;
};

}  // namespace platform::foundation
