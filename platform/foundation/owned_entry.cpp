#include "platform/foundation/owned_entry.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::foundation {
namespace {

// As many links as the kernel follows on one path.
constexpr int kMostLinks = 40;

std::string modeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The largest buffer a lookup in the user database is given; a group or
// user that needs more cannot be looked up.
constexpr std::size_t kLargestLookupBuffer = 16 * 1024 * 1024;

// Runs a reentrant lookup (getgrgid_r, getpwnam_r, getpwent_r) with a buffer
// as large as it asks for; its answer (0, or an errno) with `found` set.
template <class Record, class Lookup>
int lookUp(Record& record, Record*& found, std::vector<char>& buffer, Lookup&& lookup) {
  for (;;) {
    found = nullptr;
    const int error = lookup(&record, buffer.data(), buffer.size(), &found);
    if (error != ERANGE) return error;
    if (buffer.size() >= kLargestLookupBuffer) return ERANGE;
    buffer.resize(buffer.size() * 2);
  }
}

class SystemUserDatabase final : public UserDatabase {
 public:
  std::optional<std::vector<std::string>> groupMembers(gid_t group) const override {
    struct group record {};
    struct group* found = nullptr;
    std::vector<char> buffer(4096);
    const int error = lookUp(record, found, buffer, [group](auto... arguments) {
      return ::getgrgid_r(group, arguments...);
    });
    if (error != 0 || found == nullptr) return std::nullopt;
    std::vector<std::string> members;
    for (char** member = found->gr_mem; member != nullptr && *member != nullptr; ++member)
      members.emplace_back(*member);
    return members;
  }

  std::optional<uid_t> userNamed(const std::string& name) const override {
    struct passwd record {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(4096);
    const int error = lookUp(record, found, buffer, [&name](auto... arguments) {
      return ::getpwnam_r(name.c_str(), arguments...);
    });
    if (error != 0 || found == nullptr) return std::nullopt;
    return found->pw_uid;
  }

  std::optional<std::vector<uid_t>> primaryMembers(gid_t group) const override {
    // The walk's place is the process's own: one walk at a time.
    static std::mutex walking;
    const std::lock_guard lock(walking);
    ::setpwent();
    std::vector<uid_t> users;
    std::vector<char> buffer(4096);
    int error = 0;
    for (;;) {
      struct passwd record {};
      struct passwd* found = nullptr;
      error = lookUp(record, found, buffer, [](auto... arguments) {
        return ::getpwent_r(arguments...);
      });
      if (error != 0 || found == nullptr) break;
      if (found->pw_gid == group) users.push_back(found->pw_uid);
    }
    ::endpwent();
    // The end of the users is ENOENT (or nothing at all); anything else left
    // some of them unread.
    if (error != 0 && error != ENOENT) return std::nullopt;
    return users;
  }
};

std::atomic<const UserDatabase*> userDatabaseOverride{nullptr};

const UserDatabase& userDatabase() {
  if (const auto* database = userDatabaseOverride.load()) return *database;
  static const SystemUserDatabase system;
  return system;
}

// What isPrivateGroup answered for each group and owner met in one judgement
// of a path or a tree: each asking may walk the whole user database.
class PrivateGroups {
 public:
  bool operator()(gid_t group, uid_t owner) {
    for (const auto& known : known_) {
      if (known.group == group && known.owner == owner) return known.isPrivate;
    }
    const bool answer = isPrivateGroup(group, owner);
    known_.push_back({group, owner, answer});
    return answer;
  }

 private:
  struct Known {
    gid_t group;
    uid_t owner;
    bool isPrivate;
  };
  std::vector<Known> known_;
};

// "is writable by its group (mode 0770)"; nothing when neither its group
// nor others may write. A group that is the owner's private group writes
// only as the owner does, unless others may write too.
std::optional<std::string> writableProblem(const struct stat& status, PrivateGroups& groups) {
  const mode_t mode = status.st_mode;
  const bool others = (mode & S_IWOTH) != 0;
  const bool group =
      (mode & S_IWGRP) != 0 && (others || !groups(status.st_gid, status.st_uid));
  if (!group && !others) return std::nullopt;
  return std::string("is writable by ") +
         (group && others ? "its group and others"
          : group         ? "its group"
                          : "others") +
         " (mode " + modeText(mode) + ")";
}

std::string examined(int error) {
  return std::string("cannot be examined: ") + std::strerror(error);
}

// The problem of an entry that the system failed to examine.
PathProblem notExamined(std::filesystem::path entry, int error, bool atFolder) {
  return PathProblem{std::move(entry), examined(error), atFolder, false, false, error};
}

// What a folder on the way must be: root's or the owner's, and writable by
// no one else unless it is sticky.
std::optional<std::string> wayProblem(const struct stat& status, uid_t owner,
                                      PrivateGroups& groups) {
  if (status.st_uid != 0 && status.st_uid != owner)
    return "belongs to another user (uid " + std::to_string(status.st_uid) + ")";
  if ((status.st_mode & S_ISVTX) != 0) return std::nullopt;
  if (auto writable = writableProblem(status, groups)) return *writable + " and is not sticky";
  return std::nullopt;
}

std::optional<std::string> entryProblem(const struct stat& status, const OwnedEntryRules& rules,
                                        PrivateGroups& groups) {
  if (S_ISLNK(status.st_mode)) return "is a symbolic link";
  if (rules.kind == OwnedEntryRules::Kind::folder && !S_ISDIR(status.st_mode))
    return "is not a folder";
  if (rules.kind == OwnedEntryRules::Kind::file && !S_ISREG(status.st_mode))
    return "is not a regular file";
  if (status.st_uid != rules.owner && !(rules.rootMayOwn && status.st_uid == 0)) {
    return "belongs to another user (uid " + std::to_string(status.st_uid) + ", not " +
           std::to_string(rules.owner) + ")";
  }
  if (!rules.othersMayWrite) return writableProblem(status, groups);
  return std::nullopt;
}

// The names of a path after its root, "." and ".." among them.
std::vector<std::string> namesOf(const std::filesystem::path& path) {
  std::vector<std::string> names;
  for (const auto& element : path.relative_path()) {
    if (!element.empty()) names.push_back(element.string());
  }
  return names;
}

// What the link open as `link` (O_PATH) leads to; nothing, with errno set,
// when it cannot be read.
std::optional<std::filesystem::path> linkTarget(int link) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(link, "", target.data(), target.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      break;
    }
    target.resize(target.size() * 2);
  }
  if (target.empty()) {
    errno = ENOENT;
    return std::nullopt;
  }
  return std::filesystem::path(target);
}

}  // namespace

std::optional<std::string> ownedEntryProblem(const std::filesystem::path& path,
                                             const OwnedEntryRules& rules) {
  struct stat info {};
  if ((rules.linkFollowed ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0)
    return examined(errno);
  return ownedEntryProblem(info, rules);
}

std::optional<std::string> ownedEntryProblem(const struct stat& status,
                                             const OwnedEntryRules& rules) {
  PrivateGroups groups;
  return entryProblem(status, rules, groups);
}

PathProblem entryRefused(std::filesystem::path entry, std::string problem) {
  // Its owner or mode, rather than its kind ("is a symbolic link", "is not
  // a folder"), which speaks for itself.
  const bool ownership = !problem.starts_with("is ") || problem.starts_with("is writable");
  return PathProblem{std::move(entry), std::move(problem), true, true, ownership};
}

std::optional<PathProblem> ownedPathProblem(const std::filesystem::path& path,
                                            const OwnedPathRules& rules, FileDescriptor* reached) {
  using Kind = OwnedEntryRules::Kind;
  const bool toFolder = rules.kind == Kind::folder;
  std::filesystem::path absolute;
  try {
    absolute = std::filesystem::absolute(path);
  } catch (const std::filesystem::filesystem_error& error) {
    return notExamined(path, error.code().value(), true);
  }
  const auto names = namesOf(absolute);
  std::deque<std::string> left(names.begin(), names.end());
  // The folders reached so far, from "/": ".." leaves the last one, as the
  // kernel's ".." leads to the parent of the folder a link led to. Only the
  // folder reached last is held open, and ".." is taken from it, so that a
  // deep path costs the caller one descriptor, not one a folder.
  struct Reached {
    FileDescriptor folder;
    std::filesystem::path path;
  };
  std::vector<std::filesystem::path> way{"/"};
  Reached here{FileDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), "/"};
  struct stat status {};
  if (!here.folder.isOpen() || ::fstat(here.folder.get(), &status) != 0)
    return notExamined("/", errno, left.empty());
  PrivateGroups groups;
  if (!left.empty()) {
    if (auto problem = wayProblem(status, rules.owner, groups))
      return PathProblem{"/", std::move(*problem), false, true, true};
  }
  int links = 0;
  // A folder that vanishes each time after it was found missing and made by
  // someone else cannot hold the walk forever.
  int madeMeanwhile = 0;
  // The entry the path ends in, when it is a file.
  std::optional<Reached> file;
  while (!left.empty()) {
    const auto name = std::move(left.front());
    left.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      if (way.size() > 1) {
        way.pop_back();
        FileDescriptor parent(::openat(here.folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!parent.isOpen()) return notExamined(way.back(), errno, false);
        here = Reached{std::move(parent), way.back()};
      }
      continue;
    }
    const auto entry = way.back() / name;
    const bool last = left.empty();
    FileDescriptor opened(
        ::openat(here.folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.isOpen()) {
      if (errno != ENOENT || !rules.madeMode || !toFolder) return notExamined(entry, errno, last);
      if (::mkdirat(here.folder.get(), name.c_str(), *rules.madeMode) == 0) {
        // The creation mode passes through the umask. Nobody else can swap
        // the new folder: the one that holds it was judged.
        if (::fchmodat(here.folder.get(), name.c_str(), *rules.madeMode, 0) != 0) {
          return PathProblem{entry, std::string("cannot be made: ") + std::strerror(errno), last,
                             false, false, errno};
        }
      } else if (errno != EEXIST || ++madeMeanwhile > kMostLinks) {
        return PathProblem{entry, std::string("cannot be made: ") + std::strerror(errno), last,
                           false, false, errno};
      }
      // Made here, or by someone else meanwhile: judged as any other.
      left.push_front(name);
      continue;
    }
    if (::fstat(opened.get(), &status) != 0) return notExamined(entry, errno, last);
    if (S_ISLNK(status.st_mode)) {
      if (last && !rules.linkAtEnd)
        return PathProblem{entry, "is a symbolic link", true, true};
      if (status.st_uid != 0 && status.st_uid != rules.owner) {
        return PathProblem{
            entry, "is a symbolic link of another user (uid " + std::to_string(status.st_uid) + ")",
            false, true, true};
      }
      if (++links > kMostLinks) {
        return PathProblem{
            entry, "leads through more than " + std::to_string(kMostLinks) + " symbolic links",
            false, false, false, ELOOP};
      }
      const auto target = linkTarget(opened.get());
      if (!target) return notExamined(entry, errno, false);
      if (target->is_absolute()) {
        way.resize(1);
        here = Reached{FileDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), "/"};
        if (!here.folder.isOpen()) return notExamined("/", errno, false);
      }
      const auto targetNames = namesOf(*target);
      left.insert(left.begin(), targetNames.begin(), targetNames.end());
      continue;
    }
    if (last && !toFolder) {
      file = Reached{std::move(opened), entry};
      break;
    }
    if (!S_ISDIR(status.st_mode)) return PathProblem{entry, "is not a folder", last, true};
    // The entry itself is judged below, by the stricter rule.
    if (!last) {
      if (auto problem = wayProblem(status, rules.owner, groups))
        return PathProblem{entry, std::move(*problem), false, true, true};
    }
    way.push_back(entry);
    here = Reached{std::move(opened), entry};
  }
  auto& end = file ? *file : here;
  if (::fstat(end.folder.get(), &status) != 0) return notExamined(end.path, errno, true);
  const OwnedEntryRules entryRules{rules.kind, rules.owner, false, false, rules.rootMayOwn};
  if (auto problem = entryProblem(status, entryRules, groups))
    return entryRefused(end.path, std::move(*problem));
  if (reached != nullptr) *reached = std::move(end.folder);
  return std::nullopt;
}

std::string pathRefusal(std::string_view what, const std::filesystem::path& path,
                        const PathProblem& problem, bool rootMayOwn) {
  std::string line(what);
  line += " " + path.string() + " ";
  if (problem.atFolder) {
    line += problem.problem;
    if (problem.ownership) {
      line += rootMayOwn ? "; it must be root's or this user's and writable by no one else"
                         : "; it must be this user's and writable by no one else";
    }
    return line;
  }
  line += "is reached through " + problem.entry.string() + ", which " + problem.problem;
  if (problem.ownership) {
    line +=
        "; every folder and link on its way must be root's or this user's, and no folder on it "
        "writable by others unless sticky";
  }
  return line;
}

std::optional<PathProblem> installedEntryProblem(const std::filesystem::path& path,
                                                 OwnedEntryRules::Kind kind,
                                                 FileDescriptor* reached) {
  return ownedPathProblem(path, {::geteuid(), std::nullopt, kind, true}, reached);
}

std::optional<std::string> installedEntryRefusal(std::string_view what,
                                                 const std::filesystem::path& path,
                                                 OwnedEntryRules::Kind kind,
                                                 FileDescriptor* reached) {
  const auto problem = installedEntryProblem(path, kind, reached);
  if (!problem) return std::nullopt;
  return pathRefusal(what, path, *problem, true);
}

std::optional<PathProblem> installedTreeProblem(int folder, const std::filesystem::path& path,
                                                uid_t owner) {
  PrivateGroups groups;
  // The folders still to list, below `folder`; each is reached again from
  // there, so that the walk holds a few descriptors however deep it goes.
  std::deque<std::filesystem::path> left{{}};
  while (!left.empty()) {
    const auto relative = std::move(left.front());
    left.pop_front();
    const auto here = relative.empty() ? path : path / relative;
    constexpr int kListed = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    FileDescriptor listed = relative.empty()
                                ? FileDescriptor(::openat(folder, ".", kListed))
                                : openBelow(folder, relative, kListed);
    if (!listed.isOpen()) return notExamined(here, errno, true);
    struct stat status {};
    if (::fstat(listed.get(), &status) != 0) return notExamined(here, errno, true);
    const OwnedEntryRules folderRules{OwnedEntryRules::Kind::folder, owner, false, false, true};
    if (auto problem = entryProblem(status, folderRules, groups))
      return entryRefused(here, std::move(*problem));
    DIR* opened = ::fdopendir(listed.get());
    if (opened == nullptr) return notExamined(here, errno, true);
    listed.release();
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opened, &::closedir);
    for (;;) {
      errno = 0;
      const dirent* item = ::readdir(listing.get());
      if (item == nullptr) {
        if (errno != 0) return notExamined(here, errno, true);
        break;
      }
      const std::string name = item->d_name;
      if (name == "." || name == "..") continue;
      const auto entry = here / name;
      if (::fstatat(::dirfd(listing.get()), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return notExamined(entry, errno, true);
      if (S_ISLNK(status.st_mode))
        return PathProblem{entry, "is a symbolic link", true, true};
      if (S_ISDIR(status.st_mode)) {
        left.push_back(relative / name);  // judged on what lists it
        continue;
      }
      if (!S_ISREG(status.st_mode))
        return PathProblem{entry, "is neither a folder nor a regular file", true, true};
      const OwnedEntryRules fileRules{OwnedEntryRules::Kind::file, owner, false, false, true};
      if (auto problem = entryProblem(status, fileRules, groups))
        return entryRefused(entry, std::move(*problem));
    }
  }
  return std::nullopt;
}

std::string installedTreeRefusal(std::string_view what, const std::filesystem::path& path,
                                 const PathProblem& problem) {
  if (problem.entry == path) return pathRefusal(what, path, problem, true);
  std::string line(what);
  line += " " + path.string() + " holds " + problem.entry.string() + ", which " + problem.problem;
  if (problem.ownership) {
    line += "; everything in it must be root's or this user's and writable by no one else";
  } else if (problem.untrusted) {
    line += "; it may hold folders and regular files alone";
  }
  return line;
}

FileDescriptor openHeldForReading(int held) {
  // The descriptor's own entry in /proc leads to the file it holds, not to
  // whatever its path names now.
  const auto entry = "/proc/self/fd/" + std::to_string(held);
  return FileDescriptor(::open(entry.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

const UserDatabase* setUserDatabaseOverride(const UserDatabase* database) {
  return userDatabaseOverride.exchange(database);
}

bool isPrivateGroup(gid_t group, uid_t owner) {
  const auto& database = userDatabase();
  const auto members = database.groupMembers(group);
  if (!members || members->size() > 1) return false;
  bool listed = false;
  if (members->size() == 1) {
    const auto member = database.userNamed(members->front());
    if (!member || *member != owner) return false;
    listed = true;
  }
  const auto primary = database.primaryMembers(group);
  if (!primary) return false;
  bool ownersPrimary = false;
  for (const uid_t user : *primary) {
    if (user != owner) return false;
    ownersPrimary = true;
  }
  return ownersPrimary || listed;
}

FileDescriptor openParentBelow(int folder, const std::filesystem::path& relative,
                               std::string& name, std::optional<mode_t> madeMode) {
  std::vector<std::string> names;
  for (const auto& element : relative) {
    const auto text = element.string();
    if (text.empty() || text == ".") continue;
    names.push_back(text);
  }
  if (relative.is_absolute() || names.empty() ||
      std::find(names.begin(), names.end(), "..") != names.end()) {
    errno = EINVAL;
    return FileDescriptor();
  }
  name = names.back();
  names.pop_back();
  FileDescriptor here(::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (const auto& part : names) {
    if (!here.isOpen()) break;
    constexpr int kFolder = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    FileDescriptor next(::openat(here.get(), part.c_str(), kFolder));
    if (!next.isOpen() && errno == ENOENT && madeMode) {
      const bool made = ::mkdirat(here.get(), part.c_str(), *madeMode) == 0;
      if (!made && errno != EEXIST) return FileDescriptor();
      next = FileDescriptor(::openat(here.get(), part.c_str(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      // The creation mode passes through the umask: set on what was opened.
      if (made && next.isOpen() && ::fchmod(next.get(), *madeMode) != 0) return FileDescriptor();
    }
    here = std::move(next);
  }
  return here;
}

bool removeFileBelow(const std::filesystem::path& folder, const std::filesystem::path& file) {
  const FileDescriptor below(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!below.isOpen()) return false;
  std::string name;
  const auto parent = openParentBelow(below.get(), file.lexically_relative(folder), name);
  return parent.isOpen() && ::unlinkat(parent.get(), name.c_str(), 0) == 0;
}

FileDescriptor openBelow(int folder, const std::filesystem::path& relative, int flags, mode_t mode,
                         std::optional<mode_t> madeMode) {
  std::string name;
  const auto parent = openParentBelow(folder, relative, name, madeMode);
  if (!parent.isOpen()) return FileDescriptor();
  return FileDescriptor(::openat(parent.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
}

}  // namespace platform::foundation
