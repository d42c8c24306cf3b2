#pragma once

#include <string_view>
#include <utility>

namespace platform::foundation {

// An open file descriptor and the duty to close it, once, on every way out.
// A close that fails when the owner goes away is dropped: the descriptor is
// gone either way and nothing is left to retry. Code that must know whether
// its data reached the file calls close() itself and looks at the answer.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { closeQuietly(); }

  int get() const noexcept { return fd_; }
  bool isOpen() const noexcept { return fd_ >= 0; }
  // Hands the descriptor over; this owner holds none afterwards.
  int release() noexcept { return std::exchange(fd_, -1); }

  // Closes now and tells whether the close succeeded. The descriptor counts
  // as closed afterwards whatever the close reported (it must never be
  // closed twice: by then its number may belong to another file).
  bool close() noexcept;
  // Closes now, if open, dropping whatever error the close reports.
  void closeQuietly() noexcept;

  // Writes all the bytes, continuing after short writes from the first
  // unwritten byte and retrying writes that a signal interrupted. False
  // (errno says why) when a write fails or writes nothing.
  bool writeAll(std::string_view bytes) const noexcept;

 private:
  int fd_ = -1;
};

}  // namespace platform::foundation
