#include "platform/widgetd/owned_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/foundation/file_descriptor.h"

namespace platform::widgetd {
namespace {

using foundation::FileDescriptor;

// As many links as the kernel follows on one path.
constexpr int kMostLinks = 40;

std::string modeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// "is writable by its group (mode 0770)"; nothing when neither its group
// nor others may write.
std::optional<std::string> writableProblem(mode_t mode) {
  const bool group = (mode & S_IWGRP) != 0;
  const bool others = (mode & S_IWOTH) != 0;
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

// What a folder on the way must be: root's or the owner's, and writable by
// no one else unless it is sticky.
std::optional<std::string> wayProblem(const struct stat& status, uid_t owner) {
  if (status.st_uid != 0 && status.st_uid != owner)
    return "belongs to another user (uid " + std::to_string(status.st_uid) + ")";
  if ((status.st_mode & S_ISVTX) != 0) return std::nullopt;
  if (auto writable = writableProblem(status.st_mode)) return *writable + " and is not sticky";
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
  if (S_ISLNK(status.st_mode)) return "is a symbolic link";
  if (rules.kind == OwnedEntryRules::Kind::folder && !S_ISDIR(status.st_mode))
    return "is not a folder";
  if (rules.kind == OwnedEntryRules::Kind::file && !S_ISREG(status.st_mode))
    return "is not a regular file";
  if (status.st_uid != rules.owner) {
    return "belongs to another user (uid " + std::to_string(status.st_uid) + ", not " +
           std::to_string(rules.owner) + ")";
  }
  if (!rules.othersMayWrite) return writableProblem(status.st_mode);
  return std::nullopt;
}

std::optional<PathProblem> ownedFolderPathProblem(const std::filesystem::path& folder,
                                                  const OwnedPathRules& rules) {
  std::filesystem::path absolute;
  try {
    absolute = std::filesystem::absolute(folder);
  } catch (const std::filesystem::filesystem_error& error) {
    return PathProblem{folder, examined(error.code().value()), true, false};
  }
  const auto names = namesOf(absolute);
  std::deque<std::string> left(names.begin(), names.end());
  // The folders reached so far, from "/": ".." leaves the last one, as the
  // kernel's ".." leads to the parent of the folder a link led to.
  struct Reached {
    FileDescriptor folder;
    std::filesystem::path path;
  };
  std::vector<Reached> way;
  way.push_back({FileDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), "/"});
  struct stat status {};
  if (!way.back().folder.isOpen() || ::fstat(way.back().folder.get(), &status) != 0)
    return PathProblem{"/", examined(errno), left.empty(), false};
  if (!left.empty()) {
    if (auto problem = wayProblem(status, rules.owner))
      return PathProblem{"/", std::move(*problem), false, true};
  }
  int links = 0;
  // A folder that vanishes each time after it was found missing and made by
  // someone else cannot hold the walk forever.
  int madeMeanwhile = 0;
  while (!left.empty()) {
    const auto name = std::move(left.front());
    left.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      if (way.size() > 1) way.pop_back();
      continue;
    }
    const int here = way.back().folder.get();
    const auto entry = way.back().path / name;
    const bool last = left.empty();
    FileDescriptor opened(::openat(here, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.isOpen()) {
      if (errno != ENOENT || !rules.madeMode)
        return PathProblem{entry, examined(errno), last, false};
      if (::mkdirat(here, name.c_str(), *rules.madeMode) == 0) {
        // The creation mode passes through the umask. Nobody else can swap
        // the new folder: the one that holds it was judged.
        if (::fchmodat(here, name.c_str(), *rules.madeMode, 0) != 0) {
          return PathProblem{entry, std::string("cannot be made: ") + std::strerror(errno), last,
                             false};
        }
      } else if (errno != EEXIST || ++madeMeanwhile > kMostLinks) {
        return PathProblem{entry, std::string("cannot be made: ") + std::strerror(errno), last,
                           false};
      }
      // Made here, or by someone else meanwhile: judged as any other.
      left.push_front(name);
      continue;
    }
    if (::fstat(opened.get(), &status) != 0)
      return PathProblem{entry, examined(errno), last, false};
    if (S_ISLNK(status.st_mode)) {
      if (status.st_uid != 0 && status.st_uid != rules.owner) {
        return PathProblem{
            entry, "is a symbolic link of another user (uid " + std::to_string(status.st_uid) + ")",
            false, true};
      }
      if (++links > kMostLinks) {
        return PathProblem{
            entry, "leads through more than " + std::to_string(kMostLinks) + " symbolic links",
            false, false};
      }
      const auto target = linkTarget(opened.get());
      if (!target) return PathProblem{entry, examined(errno), false, false};
      if (target->is_absolute()) way.resize(1);
      const auto targetNames = namesOf(*target);
      left.insert(left.begin(), targetNames.begin(), targetNames.end());
      continue;
    }
    if (!S_ISDIR(status.st_mode)) return PathProblem{entry, "is not a folder", last, true};
    // The folder itself is judged below, by the stricter rule.
    if (!last) {
      if (auto problem = wayProblem(status, rules.owner))
        return PathProblem{entry, std::move(*problem), false, true};
    }
    way.push_back({std::move(opened), entry});
  }
  if (::fstat(way.back().folder.get(), &status) != 0)
    return PathProblem{way.back().path, examined(errno), true, false};
  if (auto problem = ownedEntryProblem(status, {OwnedEntryRules::Kind::folder, rules.owner}))
    return PathProblem{way.back().path, std::move(*problem), true, true};
  return std::nullopt;
}

}  // namespace platform::widgetd
