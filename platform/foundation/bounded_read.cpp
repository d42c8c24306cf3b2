#include "platform/foundation/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/file_descriptor.h"
#include "platform/foundation/owned_entry.h"

namespace platform::foundation {
namespace {

FileDescriptor openForReading(const std::filesystem::path& file, SymbolicLinks links,
                              const std::filesystem::path& below) {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  if (links == SymbolicLinks::followed) return FileDescriptor(::open(file.c_str(), kFlags));
  if (links == SymbolicLinks::refusedAtFile)
    return FileDescriptor(::open(file.c_str(), kFlags | O_NOFOLLOW));
  if (links == SymbolicLinks::refusedBelow) {
    const FileDescriptor folder(::open(below.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) return FileDescriptor();
    return openBelow(folder.get(), file.lexically_relative(below), kFlags);
  }
  // The folder is opened without following a link, and the file relative to
  // it, so a link in either place cannot lead the read elsewhere.
  const auto name = file.filename();
  if (name.empty() || name == "." || name == "..") return FileDescriptor();
  const auto folderPath = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  const FileDescriptor folder(
      ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.isOpen()) return FileDescriptor();
  return FileDescriptor(::openat(folder.get(), name.c_str(), kFlags | O_NOFOLLOW));
}

}  // namespace

std::optional<FileBytes> readRegularFile(const std::filesystem::path& file,
                                         const BoundedRead& read) {
  const auto descriptor = openForReading(file, read.links, read.below);
  if (!descriptor.isOpen()) return std::nullopt;
  return readRegularFile(descriptor.get(), read);
}

std::optional<FileBytes> readRegularFile(int descriptor, const BoundedRead& read) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > read.maxBytes)
    return std::nullopt;

  // One byte past the limit tells a file that grew from one that did not.
  const std::size_t readLimit = read.maxBytes + 1;
  // Sized for the file as it is (one byte more shows that it grew while
  // being read, and only then is the buffer made larger). Not zeroed: only
  // what the file gives is kept, and the padding is set below.
  std::size_t capacity = static_cast<std::size_t>(status.st_size) + 1;
  auto data = std::make_unique_for_overwrite<char[]>(capacity + read.padding);
  std::size_t length = 0;
  while (length < readLimit) {
    if (length == capacity) {
      capacity = readLimit;
      auto larger = std::make_unique_for_overwrite<char[]>(capacity + read.padding);
      std::memcpy(larger.get(), data.get(), length);
      data = std::move(larger);
    }
    const ssize_t got = ::read(descriptor, data.get() + length, capacity - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  if (length > read.maxBytes) return std::nullopt;
  std::memset(data.get() + length, 0, read.padding);
  return FileBytes(std::move(data), length);
}

}  // namespace platform::foundation
