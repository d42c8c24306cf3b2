/*
 * Files are written under a temporary name in the target's folder, flushed and then renamed over
 * the target, so a reader finds either the old content or all of the new. writeFileAtomically
 * produces that temporary itself, while replaceFile takes one already finished; both end in
 * renameInto, and both remove the temporary when a step fails. Errors from system calls pass
 * through fail, which turns them into a FileError.
 */
#include "platform/widgetd/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/uuid.h"

namespace platform::widgetd {
namespace {

// Takes the error number as an argument, since cleaning up before the throw can change errno.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw FileError("cannot " + what + " " + path.string() + ": " + std::strerror(error));
}

// Closes on every way out.
class Descriptor {
 public:
  // Accepts the -1 of a failed open; callers check get() before use.
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports whether the close succeeded.
  bool close() {
    const int fd = fd_;
    // Forgotten before closing, so the destructor cannot close the number again after it may have
    // been given to another file.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

void flushFile(const std::filesystem::path& path) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) fail("open", path, errno);
  if (::fsync(fd.get()) != 0) fail("flush", path, errno);
}

void renameInto(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    // Saved first, because unlink may overwrite errno.
    const int error = errno;
    ::unlink(from.c_str());
    fail("replace", to, error);
  }
}

}  // namespace

std::filesystem::path temporaryPathBeside(const std::filesystem::path& path,
                                          std::string_view suffix) {
  // The same folder means the same file system in ordinary use, which rename needs; the random
  // part keeps simultaneous writers apart.
  auto name = "." + path.filename().string() + "." + foundation::randomUUIDString() + ".tmp";
  name.append(suffix);
  return path.parent_path() / name;
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
  const auto temporary = temporaryPathBeside(path);
  // O_EXCL makes the open fail if the name exists, so nothing already there is written over. The
  // process's umask still applies to mode.
  Descriptor fd(
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (fd.get() < 0) fail("write", path, errno);
  int error = 0;
  while (!bytes.empty() && error == 0) {
    const ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of 0 bytes sets no errno, so EIO stands in and the loop ends.
      error = written < 0 ? errno : EIO;
    } else {
      // A write may take only part: 4 of 10 bytes written leaves 6 for the next round.
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  // Flushed before the rename, or a crash could leave the new name on content that never reached
  // the disk.
  if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
  // Closing can report a late write error; an earlier error is kept, as it is the cause.
  if (!fd.close() && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    fail("write", path, error);
  }
  renameInto(temporary, path);
}

void replaceFile(const std::filesystem::path& finished, const std::filesystem::path& path) {
  try {
    flushFile(finished);
  } catch (const FileError&) {
    ::unlink(finished.c_str());
    throw;
  }
  renameInto(finished, path);
}

std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) {
    // Only a missing file gives nothing; a symbolic link at the end of the path fails the open and
    // throws.
    if (errno == ENOENT) return std::nullopt;
    fail("read", path, errno);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) fail("read", path, errno);
  if (!S_ISREG(info.st_mode))
    throw FileError("cannot read " + path.string() + ": not a regular file");
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) fail("read", path, errno);
    if (count == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
    // Counted as it is read, so a file that grows meanwhile is still held to the limit. A file of
    // exactly limit bytes passes, and memory exceeds the limit by at most one buffer.
    if (bytes.size() > limit) {
      throw FileError("cannot read " + path.string() + ": larger than " + std::to_string(limit) +
                      " bytes");
    }
  }
  return bytes;
}

void makeFolders(const std::filesystem::path& folder, mode_t mode) {
  if (folder.empty()) return;
  struct stat info {};
  // stat follows links, so a link to a folder is accepted as that folder.
  if (::stat(folder.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) throw FileError("cannot use " + folder.string() + ": not a folder");
    return;
  }
  if (errno != ENOENT) fail("use", folder, errno);
  // Parents come first: for a/b/c with only a present, b is made and then c. The recursion ends at
  // an existing folder, an empty path or the root.
  if (folder.has_parent_path() && folder.parent_path() != folder)
    makeFolders(folder.parent_path(), mode);
  // EEXIST is accepted because another process may have made the folder since the stat.
  if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) fail("create", folder, errno);
}

}  // namespace platform::widgetd
