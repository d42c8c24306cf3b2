#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/owned_entry.h"

namespace plenda::testing {

// A user database of the test's own for the private-group rule, put in place
// of the system's for the life of the value: groups with their listed
// members, users with their names and primary groups. What it does not hold
// cannot be looked up; a walk of the users can be made to fail.
class ScopedUserDatabase final : public platform::foundation::UserDatabase {
 public:
  ScopedUserDatabase();
  ~ScopedUserDatabase() override;
  ScopedUserDatabase(const ScopedUserDatabase&) = delete;
  ScopedUserDatabase& operator=(const ScopedUserDatabase&) = delete;

  void addGroup(gid_t group, std::vector<std::string> members = {});
  void addUser(uid_t user, const std::string& name, gid_t primaryGroup);
  void failWalks() { walksFail_ = true; }
  // Holds nothing again.
  void clear();

  std::optional<std::vector<std::string>> groupMembers(gid_t group) const override;
  std::optional<uid_t> userNamed(const std::string& name) const override;
  std::optional<std::vector<uid_t>> primaryMembers(gid_t group) const override;

 private:
  struct User {
    uid_t id;
    std::string name;
    gid_t primaryGroup;
  };
  std::map<gid_t, std::vector<std::string>> groups_;
  std::vector<User> users_;
  bool walksFail_ = false;
  const platform::foundation::UserDatabase* replaced_;
};

// Gives the entry at `path` (a link itself, not what it leads to) a group
// that the system's user database tells is not its owner's private group, so
// that a mode that lets the group write lets someone else write too: as root,
// nogroup (65534), of which root is no member; otherwise one of the process's
// own groups that is no private group of the user. False, with nothing
// changed, when the test cannot: its only group is its user's own.
bool giveSharedGroup(const std::filesystem::path& path);
// giveSharedGroup for one case of a test; when it cannot, a note on the
// test's output that the case is left out, and why, so that the test's other
// cases still run (a skip would end the whole test) and the reader still
// learns what was not tried.
bool giveSharedGroupOrLeaveOut(const std::filesystem::path& path, std::string_view theCase);

}  // namespace plenda::testing
