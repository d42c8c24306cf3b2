#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace platform::widgetd {

// What an entry must be for the service to take it as its own, as ssh
// takes its folders: the kind, its owner, and whether anyone else may write
// to it. The App Group containers and the state folder are judged by it.
struct OwnedEntryRules {
  enum class Kind { folder, file };
  Kind kind = Kind::folder;
  uid_t owner = 0;  // the user it must belong to: the service's own
  // Whether a symbolic link at the path is followed (and what it leads to
  // judged) rather than refused.
  bool linkFollowed = false;
  // Whether its group and others may write to it.
  bool othersMayWrite = false;
};

// Why the entry at `path` cannot be taken as the owner's own, as words that
// follow its name ("is a symbolic link", "belongs to another user (uid
// 65534)", "is writable by others (mode 0777)"); nothing when it can.
// Nothing there, or an entry that cannot be examined, is a reason too
// ("cannot be examined: ...").
std::optional<std::string> ownedEntryProblem(const std::filesystem::path& path,
                                             const OwnedEntryRules& rules);

}  // namespace platform::widgetd
