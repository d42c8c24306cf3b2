#include "platform/widgetd/owned_entry.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::widgetd {

std::optional<std::string> ownedEntryProblem(const std::filesystem::path& path,
                                             const OwnedEntryRules& rules) {
  struct stat info {};
  if ((rules.linkFollowed ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0)
    return std::string("cannot be examined: ") + std::strerror(errno);
  if (S_ISLNK(info.st_mode)) return "is a symbolic link";
  if (rules.kind == OwnedEntryRules::Kind::folder && !S_ISDIR(info.st_mode))
    return "is not a folder";
  if (rules.kind == OwnedEntryRules::Kind::file && !S_ISREG(info.st_mode))
    return "is not a regular file";
  if (info.st_uid != rules.owner) {
    return "belongs to another user (uid " + std::to_string(info.st_uid) + ", not " +
           std::to_string(rules.owner) + ")";
  }
  const bool group = (info.st_mode & S_IWGRP) != 0;
  const bool others = (info.st_mode & S_IWOTH) != 0;
  if (!rules.othersMayWrite && (group || others)) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return std::string("is writable by ") +
           (group && others ? "its group and others"
            : group         ? "its group"
                            : "others") +
           " (mode " + mode + ")";
  }
  return std::nullopt;
}

}  // namespace platform::widgetd
