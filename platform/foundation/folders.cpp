#include "platform/foundation/folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace platform::foundation {
namespace {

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

}  // namespace platform::foundation
