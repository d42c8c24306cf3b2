#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

// Makes a folder and its missing parents, each made one with `mode` whatever
// the umask; a folder that exists (a link to one included) stays as it is.
// Throws std::system_error saying what failed: a file where a folder should
// be, or a folder that cannot be examined or made.
void makeFolders(const std::filesystem::path& folder, std::filesystem::perms mode);

// The names in the folder open as `folder`, "." and ".." left out, from the
// start of the listing whatever was read of the descriptor before, at most
// `most` of them; nothing, with errno set, when it cannot be listed.
std::optional<std::vector<std::string>> folderEntryNames(
    int folder, std::size_t most = std::numeric_limits<std::size_t>::max());

}  // namespace platform::foundation
