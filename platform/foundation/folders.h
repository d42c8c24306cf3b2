#pragma once

#include <filesystem>

namespace platform::foundation {

// Makes a folder and its missing parents, each made one with `mode` whatever
// the umask; a folder that exists (a link to one included) stays as it is.
// Throws std::system_error saying what failed: a file where a folder should
// be, or a folder that cannot be examined or made.
void makeFolders(const std::filesystem::path& folder, std::filesystem::perms mode);

}  // namespace platform::foundation
