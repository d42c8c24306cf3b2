/*
 * Makes folders from the outermost missing one inwards, and lists a folder through its descriptor.
 * Making reports failure by exception, listing by an empty optional with errno kept from the call
 * that failed.
 */
#include "platform/foundation/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform::foundation {
namespace {

// The default argument is evaluated at each call, so it takes errno as the failed call left it.
[[noreturn]] void fail(const char* step, int error = errno) {
  throw std::system_error(error, std::generic_category(), step);
}

void make(const std::filesystem::path& folder, mode_t mode) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) == 0) {
    if (!S_ISDIR(status.st_mode)) fail("a file stands where a folder should be", ENOTDIR);
    return;
  }
  if (errno != ENOENT) fail("the folder cannot be examined");
  const auto parent = folder.parent_path();
  // A root is its own parent and a single relative name has an empty one; both end the recursion.
  if (!parent.empty() && parent != folder) make(parent, mode);
  if (::mkdir(folder.c_str(), mode) == 0) {
    // The creation mode passes through the umask.
    if (::chmod(folder.c_str(), mode) != 0) fail("the folder's mode cannot be set");
    return;
  }
  // Made by someone else meanwhile: just as good.
  if (errno == EEXIST && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return;
  fail("the folder cannot be made");
}

}  // namespace

void makeFolders(const std::filesystem::path& folder, std::filesystem::perms mode) {
  make(folder, static_cast<mode_t>(mode));
}

std::optional<std::vector<std::string>> folderEntryNames(int folder, std::size_t most) {
  // A description of its own, so that the listing starts at the beginning.
  const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return std::nullopt;
  // On success the stream owns the descriptor and closedir closes it; on failure it must still be
  // closed by hand.
  DIR* listing = ::fdopendir(own);
  if (listing == nullptr) {
    const int error = errno;
    ::close(own);
    errno = error;
    return std::nullopt;
  }
  std::vector<std::string> names;
  errno = 0;
  while (names.size() < most) {
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
    // readdir returns null both at the end and on an error, and only errno tells them apart;
    // emplace_back may have changed it, so it is cleared again.
    errno = 0;
  }
  const int error = errno;
  ::closedir(listing);
  if (error != 0) {
    errno = error;
    return std::nullopt;
  }
  return names;
}

}  // namespace platform::foundation
