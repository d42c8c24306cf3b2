#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace platform::widgetd {

// What an entry must be for the service to take it as its own, as ssh
// takes its folders: the kind, its owner, and whether anyone else may write
// to it. The App Group containers, the state folder and its desktop file are
// judged by it.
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
// The same judgement of what fstat told of an open entry, so that what is
// judged is what is then read (`linkFollowed` plays no part).
std::optional<std::string> ownedEntryProblem(const struct stat& status,
                                             const OwnedEntryRules& rules);

// What the path to a folder must be for the service to take the folder as
// its own, as ssh judges the folders above the files it trusts: every entry
// on the way is out of other users' reach, so that no one else can swap
// anything on it between a judgement and a use.
struct OwnedPathRules {
  uid_t owner = 0;  // the service's user; root is trusted on the way as well
  // Folders missing on the way, the folder itself included, are made with
  // this mode whatever the umask, and judged once made; none: a missing one
  // is a problem.
  std::optional<mode_t> madeMode;
};

// Why the folder at a path cannot be taken as the owner's own.
struct PathProblem {
  std::filesystem::path entry;  // the entry found wanting, as reached (links followed)
  std::string problem;          // words that follow its name, as ownedEntryProblem's
  bool atFolder = false;        // the folder itself, rather than an entry on its way
  // A rule refused it, rather than the system failing to examine or make it.
  bool untrusted = false;
};

// Judges the path to `folder` one entry at a time from "/", each opened
// relative to the folder before it (so what is judged is what is reached):
// - each folder on the way belongs to root or the owner, and no one else can
//   write to it, unless it is sticky (as /tmp is): there others can add
//   entries but cannot take or swap one of root's or the owner's;
// - a symbolic link is followed only when it belongs to root or the owner,
//   and what it leads to is judged in the same way, at most 40 links;
// - the folder itself belongs to the owner and no one else can write to it.
// A relative path is taken from the working folder. Nothing when the folder
// can be trusted.
std::optional<PathProblem> ownedFolderPathProblem(const std::filesystem::path& folder,
                                                  const OwnedPathRules& rules);

}  // namespace platform::widgetd
