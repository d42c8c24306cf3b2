#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

struct AtomicWrite {
  // The written file's mode, set explicitly whatever the umask.
  std::filesystem::perms mode =
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  // When set, missing folders on the way to the target are made with this
  // mode (folders that exist keep theirs); otherwise the folder must exist.
  std::optional<std::filesystem::perms> folderMode;
  // A folder that was judged (an App Group container) below which nothing is
  // reached through a link: every folder on the way from it to the target,
  // and the temporary file, are opened relative to the one before without
  // following a link (missing ones made with folderMode), and a target not
  // below it is not written. Otherwise the target's folder is taken by its
  // path.
  std::optional<std::filesystem::path> below;
};

// Replaces the target with the bytes in one step, so that a reader sees the
// old file or the complete new one, never a mixture. The bytes go to a fresh
// temporary file beside the target (named by temporaryFileName, created
// exclusively and never through a link), which gets its mode, is synced to
// stable storage, closed and renamed over the target (a link there is
// replaced; what it pointed to is not touched). On any failure the target is
// as it was, the temporary file is gone, and std::system_error tells the
// step and the system's reason.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         const AtomicWrite& options = {});

// A fresh name for a file being written whole beside its target:
// "." + random UUID + ".tmp".
std::string temporaryFileName();
// Whether a name is one that temporaryFileName gives: what a writer killed
// before its rename left, for a sweep to find.
bool isTemporaryFileName(std::string_view name);

}  // namespace platform::foundation
