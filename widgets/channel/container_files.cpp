#include "widgets/channel/container_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/sha256.h"

namespace plenda {

std::string sha256Hex(std::string_view key) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const auto digest = platform::foundation::sha256(key);
  std::string text;
  text.reserve(digest.size() * 2);
  for (const auto byte : digest) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

void closeQuietly(int fileDescriptor) noexcept {
  if (fileDescriptor >= 0) (void)::close(fileDescriptor);
}

std::optional<std::string> readBoundedFile(const std::filesystem::path& file) {
  const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  const auto name = file.filename();
  if (name.empty() || name == "." || name == "..") return std::nullopt;

  // The folder is opened without following a link, and the file relative to
  // it, so a link in either place cannot send the read out of the container.
  const int folderFD = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderFD < 0) return std::nullopt;
  const int fd = ::openat(folderFD, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  closeQuietly(folderFD);
  if (fd < 0) return std::nullopt;

  std::optional<std::string> bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
      static_cast<std::size_t>(info.st_size) <= kMaxContainerFileBytes) {
    std::string buffer(kMaxContainerFileBytes + 1, '\0');
    std::size_t length = 0;
    bool failed = false;
    while (length < buffer.size()) {
      const ssize_t got = ::read(fd, buffer.data() + length, buffer.size() - length);
      if (got < 0) {
        if (errno == EINTR) continue;
        failed = true;
        break;
      }
      if (got == 0) break;
      length += static_cast<std::size_t>(got);
    }
    if (!failed && length <= kMaxContainerFileBytes) {
      buffer.resize(length);
      bytes = std::move(buffer);
    }
  }
  closeQuietly(fd);
  return bytes;
}

}  // namespace plenda
