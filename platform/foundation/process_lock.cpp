/*
 * Serialises work under a name, first between threads by a mutex, then between processes by flock
 * on a file. A registry hands out one lock per name, and a Holder built on it owns the mutex
 * before lockFile can run. Threads of one process thus queue on the mutex, and the one that has it
 * contends for the file.
 */
#include "platform/foundation/process_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <system_error>

namespace platform::foundation {
namespace {

[[noreturn]] void fail(int error, const char* what) {
  throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

ProcessLock& ProcessLock::named(std::string_view name) {
  // Locks live as long as the process: a holder on another thread may still
  // be releasing one while the process ends.
  static auto* registryLock = new std::mutex;
  // std::less<> lets find take the string_view as it is; a std::string is built only for a new
  // name.
  static auto* registry = new std::map<std::string, std::unique_ptr<ProcessLock>, std::less<>>;
  const std::lock_guard guard(*registryLock);
  auto found = registry->find(name);
  if (found == registry->end()) {
    found =
        registry->emplace(std::string(name), std::unique_ptr<ProcessLock>(new ProcessLock)).first;
  }
  return *found->second;
}

ProcessLock::Holder::Holder(ProcessLock& lock) : mutex_(lock.mutex_) {}

void ProcessLock::Holder::lockFile(const std::filesystem::path& file, const TaskContext& task,
                                   std::uint64_t budgetNanoseconds) {
  if (file_.isOpen()) return;
  FileDescriptor opened(
      ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (!opened.isOpen()) fail(errno, "the lock file cannot be opened");
  // Judged on the open descriptor, so the file checked is the one locked.
  struct stat status {};
  if (::fstat(opened.get(), &status) != 0) fail(errno, "the lock file cannot be examined");
  if (!S_ISREG(status.st_mode)) fail(EINVAL, "the lock file is not a regular file");

  auto& clock = *task.clock;
  const std::uint64_t start = clock.uptimeNanoseconds();
  while (::flock(opened.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) fail(errno, "the lock file cannot be locked");
    task.cancellation.checkCancellation();
    const std::uint64_t elapsed = clock.uptimeNanoseconds() - start;
    // Checked before the subtraction below, which would otherwise wrap. With 3 s allowed and 2.995
    // s gone, the sleep is 5 ms, not 10, and one last try follows.
    if (elapsed >= budgetNanoseconds)
      fail(ETIMEDOUT, "the lock file stayed locked by another process");
    clock.sleep(std::min(kFileLockRetryNanoseconds, budgetNanoseconds - elapsed),
                task.cancellation);
  }
  // Kept only once locked: a throw above closes the descriptor and leaves the holder free to try
  // again.
  file_ = std::move(opened);
}

}  // namespace platform::foundation
