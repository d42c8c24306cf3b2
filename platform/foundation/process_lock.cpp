#include "platform/foundation/process_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <system_error>

namespace platform::foundation {

ProcessLock& ProcessLock::named(std::string_view name) {
  // Locks live as long as the process: a holder on another thread may still
  // be releasing one while the process ends.
  static auto* registryLock = new std::mutex;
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

ProcessLock::Holder::~Holder() {
  // Closing the descriptor drops the file lock; then the mutex goes.
  if (fd_ >= 0) static_cast<void>(::close(fd_));
}

void ProcessLock::Holder::lockFile(const std::filesystem::path& file) {
  if (fd_ >= 0) return;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::system_error(errno, std::generic_category(), "the lock file cannot be opened");
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    static_cast<void>(::close(fd));
    throw std::system_error(error, std::generic_category(), "the lock file cannot be examined");
  }
  if (!S_ISREG(status.st_mode)) {
    static_cast<void>(::close(fd));
    throw std::system_error(EINVAL, std::generic_category(), "the lock file is not a regular file");
  }
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    static_cast<void>(::close(fd));
    throw std::system_error(error, std::generic_category(), "the lock file cannot be locked");
  }
  fd_ = fd;
}

}  // namespace platform::foundation
