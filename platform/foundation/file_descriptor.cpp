/*
 * Closing goes through release(), which empties the owner before the system call, so a repeated
 * close() finds -1 and returns true.
 */
#include "platform/foundation/file_descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace platform::foundation {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Without this test a self-move would close the descriptor it should keep.
  if (this != &other) {
    closeQuietly();
    fd_ = other.release();
  }
  return *this;
}

bool FileDescriptor::close() noexcept {
  if (fd_ < 0) return true;
  return ::close(release()) == 0;
}

void FileDescriptor::closeQuietly() noexcept {
  static_cast<void>(close());
}

bool FileDescriptor::writeAll(std::string_view bytes) const noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      errno = EIO;  // a write that takes nothing would take nothing forever
      return false;
    }
    // After 3 of 10 bytes, the next write starts at the fourth with 7 left.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace platform::foundation
