#include "platform/foundation/entry_removal.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/file_descriptor.h"
#include "platform/foundation/folders.h"

namespace platform::foundation {
namespace {

// The most steps (an entry removed, listed or lifted) one removal takes, so
// that something that keeps adding entries cannot hold it forever.
constexpr std::size_t kStepLimit = std::size_t{1} << 20;

// Opens the folder `name` of `folder` without following a link; one whose
// mode keeps its owner out is given the owner's rights first.
FileDescriptor openFolder(int folder, const char* name) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  FileDescriptor opened(::openat(folder, name, kFlags));
  if (!opened.isOpen() && errno == EACCES &&
      ::fchmodat(folder, name, S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0) {
    opened = FileDescriptor(::openat(folder, name, kFlags));
  }
  // Its entries can go only while it is writable.
  if (opened.isOpen()) static_cast<void>(::fchmod(opened.get(), S_IRWXU));
  return opened;
}

// The names in the folder (see folderEntryNames), each counted as a step,
// and the listing as one.
std::optional<std::vector<std::string>> entries(int folder, std::size_t& steps) {
  if (steps >= kStepLimit) {
    errno = ENOTEMPTY;
    return std::nullopt;
  }
  auto names = folderEntryNames(folder, kStepLimit - steps);
  if (names) steps += names->size() + 1;
  return names;
}

// Moves the entries of the folder `name` up into `folder` under fresh
// names, so that the folder can go and they are one level less deep.
bool lift(int folder, const char* name, std::size_t& steps, std::size_t& fresh) {
  const auto inner = openFolder(folder, name);
  // Gone, or replaced by something else, which the next round looks at.
  if (!inner.isOpen()) return errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
  const auto names = entries(inner.get(), steps);
  if (!names) return false;
  for (const auto& entry : *names) {
    bool openedUp = false;
    for (;;) {
      const auto target = ".lifted-" + std::to_string(++fresh);
      if (::renameat2(inner.get(), entry.c_str(), folder, target.c_str(), RENAME_NOREPLACE) == 0 ||
          errno == ENOENT) {
        break;
      }
      // A folder moves to another parent only while its owner may write to
      // it (its ".." changes): one that is read-only, or shut, is opened up
      // (never through a link: a link moves as it is).
      if (errno == EACCES && !openedUp &&
          ::fchmodat(inner.get(), entry.c_str(), S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0) {
        openedUp = true;
        continue;
      }
      if (errno != EEXIST) return false;
    }
    if (++steps > kStepLimit) break;
  }
  return true;
}

// Removes everything in the folder open as `folder`.
bool empty(int folder) {
  std::size_t steps = 0;
  std::size_t fresh = 0;
  while (steps <= kStepLimit) {
    const auto names = entries(folder, steps);
    if (!names) return false;
    if (names->empty()) return true;
    for (const auto& name : *names) {
      if (++steps > kStepLimit) break;
      if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) continue;
      if (errno != EISDIR && errno != EPERM) return false;
      if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) continue;
      if (errno != ENOTEMPTY && errno != EEXIST && errno != EACCES) return false;
      if (!lift(folder, name.c_str(), steps, fresh)) return false;
    }
  }
  errno = ENOTEMPTY;
  return false;
}

}  // namespace

bool removeEntryAt(int folder, const char* name) {
  if (::unlinkat(folder, name, 0) == 0 || errno == ENOENT) return true;
  if (errno != EISDIR && errno != EPERM) return false;
  if (::unlinkat(folder, name, AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
  if (errno != ENOTEMPTY && errno != EEXIST && errno != EACCES) return false;
  {
    const auto inner = openFolder(folder, name);
    if (!inner.isOpen()) {
      // Replaced by something that is no folder meanwhile: removed as it is.
      if (errno == ENOTDIR || errno == ELOOP)
        return ::unlinkat(folder, name, 0) == 0 || errno == ENOENT;
      return errno == ENOENT;
    }
    if (!empty(inner.get())) return false;
  }
  return ::unlinkat(folder, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

bool removeEntry(const std::filesystem::path& path) {
  const auto parent = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const FileDescriptor folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.isOpen()) return errno == ENOENT;
  return removeEntryAt(folder.get(), path.filename().c_str());
}

}  // namespace platform::foundation
