/*
 * Stands in for the system's user database with groups and users that a test lists, and gives a
 * file a group that others share. Constructing the object installs it as the override, and the
 * lookups then answer from what addGroup and addUser stored. The file helpers instead work on the
 * process's real groups and change the entry on disk.
 */
#include "tests/support/user_database.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

namespace plenda::testing {

ScopedUserDatabase::ScopedUserDatabase()
    : replaced_(platform::foundation::setUserDatabaseOverride(this)) {}

ScopedUserDatabase::~ScopedUserDatabase() {
  // Values that nest must end in reverse order of construction, or the override is left pointing
  // at one already destroyed.
  platform::foundation::setUserDatabaseOverride(replaced_);
}

void ScopedUserDatabase::addGroup(gid_t group, std::vector<std::string> members) {
  groups_[group] = std::move(members);
}

void ScopedUserDatabase::addUser(uid_t user, const std::string& name, gid_t primaryGroup) {
  users_.push_back({user, name, primaryGroup});
}

void ScopedUserDatabase::clear() {
  groups_.clear();
  users_.clear();
  walksFail_ = false;
}

std::optional<std::vector<std::string>> ScopedUserDatabase::groupMembers(gid_t group) const {
  const auto found = groups_.find(group);
  if (found == groups_.end()) return std::nullopt;
  return found->second;
}

std::optional<uid_t> ScopedUserDatabase::userNamed(const std::string& name) const {
  for (const auto& user : users_) {
    if (user.name == name) return user.id;
  }
  return std::nullopt;
}

std::optional<std::vector<uid_t>> ScopedUserDatabase::primaryMembers(gid_t group) const {
  // No value means the walk failed, while an empty list means that it succeeded and found nobody.
  if (walksFail_) return std::nullopt;
  std::vector<uid_t> members;
  for (const auto& user : users_) {
    if (user.primaryGroup == group) members.push_back(user.id);
  }
  return members;
}

bool giveSharedGroup(const std::filesystem::path& path) {
  constexpr gid_t kNoGroup = 65534;
  // A user id of -1 leaves the owner as it is.
  if (::geteuid() == 0) return ::lchown(path.c_str(), static_cast<uid_t>(-1), kNoGroup) == 0;
  std::vector<gid_t> groups{::getegid()};
  const int more = ::getgroups(0, nullptr);
  if (more > 0) {
    // Slot 0 keeps the effective group. The second resize trims to what getgroups really wrote,
    // and a failure (-1) counts as 0.
    groups.resize(1 + static_cast<std::size_t>(more));
    groups.resize(1 + static_cast<std::size_t>(std::max(0, ::getgroups(more, groups.data() + 1))));
  }
  for (const gid_t group : groups) {
    if (!platform::foundation::isPrivateGroup(group, ::geteuid()))
      return ::lchown(path.c_str(), static_cast<uid_t>(-1), group) == 0;
  }
  return false;
}

bool giveSharedGroupOrLeaveOut(const std::filesystem::path& path, std::string_view theCase) {
  if (giveSharedGroup(path)) return true;
  std::cout << "[ LEFT OUT ] " << theCase
            << ": this user's only group is its own, no group of others to try" << std::endl;
  return false;
}

}  // namespace plenda::testing
