#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/file_descriptor.h"

namespace platform::foundation {

// The one rule by which every folder and file the system is given is taken
// as its user's own or refused: the widget service's state folder, the App
// Group root and each container, every extension bundle and the application
// around it, the reload socket's folder, a host's data folder. Only the C and
// C++ runtimes are needed, so the bridge links it too.

// Writable by its group, an entry is still taken as its owner's alone when
// that group is the owner's private group (isPrivateGroup), as where each
// user has a group of their own and the umask is 002; never when others may
// write to it.

// What an entry must be to be taken as the owner's own: the kind, its owner,
// and whether anyone else may write to it.
struct OwnedEntryRules {
  enum class Kind { folder, file };
  Kind kind = Kind::folder;
  uid_t owner = 0;  // the user it must belong to
  // Whether a symbolic link at the path is followed (and what it leads to
  // judged) rather than refused.
  bool linkFollowed = false;
  // Whether its group and others may write to it.
  bool othersMayWrite = false;
  // Whether root may own it as well as `owner` (an application bundle that
  // an administrator installed, and the files in it).
  bool rootMayOwn = false;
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

// What the path to a folder or file must be for it to be taken as its
// user's own: every entry on the way is out of other users' reach, so that
// no one else can swap anything on it between a judgement and a use.
struct OwnedPathRules {
  uid_t owner = 0;  // the user; root is trusted on the way as well
  // Folders missing on the way, the folder itself included, are made with
  // this mode whatever the umask, and judged once made; none: a missing one
  // is a problem. Only for a path to a folder.
  std::optional<mode_t> madeMode;
  // What the path leads to, and who may own it: the owner alone (a state
  // folder, a container), or root as well (a bundle and its files).
  OwnedEntryRules::Kind kind = OwnedEntryRules::Kind::folder;
  bool rootMayOwn = false;
  // Whether the entry itself may be a link of root's or the owner's (then
  // followed); when not, a link there is refused ("is a symbolic link").
  bool linkAtEnd = true;
};

// Why the entry at a path cannot be taken as its user's own.
struct PathProblem {
  std::filesystem::path entry;  // the entry found wanting, as reached (links followed)
  std::string problem;          // words that follow its name, as ownedEntryProblem's
  bool atFolder = false;        // the entry itself, rather than a folder on its way
  // A rule refused it, rather than the system failing to examine or make it.
  bool untrusted = false;
  // The rule refused its owner or mode (or a link of another user's), so
  // that a refusal says what the rule is; not a link or entry of the wrong
  // kind, which speak for themselves.
  bool ownership = false;
  // What kept the system from examining or making it (an errno); 0 when a
  // rule refused it.
  int error = 0;
};

// The problem of an entry itself that ownedEntryProblem refused.
PathProblem entryRefused(std::filesystem::path entry, std::string problem);

// Judges the path one entry at a time from "/", each opened relative to the
// folder before it (so what is judged is what is reached):
// - each folder on the way belongs to root or the owner, and no one else can
//   write to it, unless it is sticky (as /tmp is): there others can add
//   entries but cannot take or swap one of root's or the owner's;
// - a symbolic link is followed only when it belongs to root or the owner,
//   and what it leads to is judged in the same way, at most 40 links;
// - the entry itself is of the rules' kind, belongs to the owner (or root,
//   where the rules allow) and no one else can write to it.
// A relative path is taken from the working folder. Nothing when the entry
// can be trusted; then `reached`, when given, holds it open (O_PATH), so
// that a folder can be worked in relative to what was judged.
std::optional<PathProblem> ownedPathProblem(const std::filesystem::path& path,
                                            const OwnedPathRules& rules,
                                            FileDescriptor* reached = nullptr);
// The same, for a folder.
inline std::optional<PathProblem> ownedFolderPathProblem(const std::filesystem::path& folder,
                                                         const OwnedPathRules& rules) {
  return ownedPathProblem(folder, rules);
}

// The one line that refuses `path`, named as `what` ("the state folder"):
// "<what> <path> <problem>" for the entry itself, or "<what> <path> is
// reached through <entry>, which <problem>" for one on its way, followed by
// the rule when it was the owner or a mode that failed.
std::string pathRefusal(std::string_view what, const std::filesystem::path& path,
                        const PathProblem& problem, bool rootMayOwn = false);

// The one line that refuses what was installed rather than made here (an
// extension bundle, an application: root's or this user's, as ownedPathProblem
// judges it with root allowed to own it) whenever it cannot be shown sound:
// another user could change it or anything on its way, it is of the wrong
// kind, it is missing or it cannot be examined. Nothing when it is sound;
// then `reached`, when given, holds it open (O_PATH), so that what is read or
// run is what was judged.
std::optional<std::string> installedEntryRefusal(std::string_view what,
                                                 const std::filesystem::path& path,
                                                 OwnedEntryRules::Kind kind,
                                                 FileDescriptor* reached = nullptr);
// The same judgement, as its problem, for a caller with words of its own.
std::optional<PathProblem> installedEntryProblem(const std::filesystem::path& path,
                                                 OwnedEntryRules::Kind kind,
                                                 FileDescriptor* reached = nullptr);

// What was installed judged whole: the folder open as `folder` (O_PATH will
// do), whose path is `path`, and every entry below it is a folder or a
// regular file, root's or `owner`'s, and writable by no one else. A symbolic
// link there is refused wherever it leads: the judgement vouches only for
// what lies in the folder, and a link would lead whoever follows it past
// what was judged. Each folder is judged on the descriptor its entries are
// listed from, and no more than a few descriptors are held however deep the
// tree. The first entry found wanting, `entry` its path under `path`;
// nothing when all are sound.
std::optional<PathProblem> installedTreeProblem(int folder, const std::filesystem::path& path,
                                                uid_t owner);
// The one line that refuses the installed folder at `path` (named as `what`:
// "the extension bundle") for the problem installedTreeProblem found in it:
// "<what> <path> holds <entry>, which <problem>", followed by the rule when
// it was the owner or a mode that failed (as pathRefusal words it when the
// folder itself was found wanting).
std::string installedTreeRefusal(std::string_view what, const std::filesystem::path& path,
                                 const PathProblem& problem);

// The entry held open as `held` (O_PATH, as ownedPathProblem holds it) opened
// anew for reading, through the descriptor rather than any path, and without
// blocking. Not open, with errno set, when it cannot be.
FileDescriptor openHeldForReading(int held);

// The system's user database, as the private-group rule asks it (tests put
// in one of their own).
class UserDatabase {
 public:
  virtual ~UserDatabase() = default;
  // The names the group lists as its members; nothing when there is no such
  // group or it cannot be looked up.
  virtual std::optional<std::vector<std::string>> groupMembers(gid_t group) const = 0;
  // The user of that name; nothing when there is none or it cannot be looked up.
  virtual std::optional<uid_t> userNamed(const std::string& name) const = 0;
  // Every user whose primary group it is; nothing when the users cannot all
  // be walked.
  virtual std::optional<std::vector<uid_t>> primaryMembers(gid_t group) const = 0;
};

// Replaces the user database the private-group rule asks (nullptr: the
// system's again), for tests. Returns the one it replaces.
const UserDatabase* setUserDatabaseOverride(const UserDatabase* database);

// Whether `group` is the private group of the user `owner`, so that its
// members can write nothing the owner could not: the group exists, every user
// whose primary group it is is the owner, it lists no member but the owner,
// and the owner belongs to it (as the primary group, or as its one listed
// member: a group with no member at all is no one's). Whatever cannot be
// looked up makes it no private group. The users whose primary group it is
// are found by walking the user database: a directory service that lists
// none of its users leaves only the local ones to be seen.
bool isPrivateGroup(gid_t group, uid_t owner);

// Inside a folder that was judged, nothing is reached through a link: the
// entry at `relative` below the folder open as `folder` (O_PATH will do) is
// opened with `flags` | O_NOFOLLOW, each folder on its way relative to the
// one before with O_DIRECTORY | O_NOFOLLOW. Missing folders on the way are
// made with `madeMode` whatever the umask, when given. A path that is empty,
// absolute or climbs with ".." opens nothing (EINVAL). Not open, with errno
// set, when it cannot be opened.
FileDescriptor openBelow(int folder, const std::filesystem::path& relative, int flags,
                         mode_t mode = 0, std::optional<mode_t> madeMode = std::nullopt);
// The folder that holds the entry at `relative` below `folder`, opened as
// openBelow opens the folders on its way (the folder itself for a plain
// name); `name` gets the entry's own name.
FileDescriptor openParentBelow(int folder, const std::filesystem::path& relative,
                               std::string& name, std::optional<mode_t> madeMode = std::nullopt);

// Removes the entry at `file` below the folder at `folder` (a folder that
// was judged), reached as openBelow reaches it; never a folder, never through
// a link. False, with errno set, when it cannot (ENOENT when it is not there).
bool removeFileBelow(const std::filesystem::path& folder, const std::filesystem::path& file);

}  // namespace platform::foundation
