#include "platform/foundation/app_group.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::foundation {
namespace {

std::optional<std::filesystem::path> nonEmptyEnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> appGroupsRoot() {
  // A relative folder would depend on each process's working directory, so
  // the host and an extension would not meet in the same container; like a
  // relative XDG_DATA_HOME, it is ignored.
  if (auto root = nonEmptyEnvironmentPath("PLATFORM_APP_GROUPS_DIR"); root && root->is_absolute())
    return root;
  auto data = nonEmptyEnvironmentPath("XDG_DATA_HOME");
  if (!data || !data->is_absolute()) {
    auto home = nonEmptyEnvironmentPath("HOME");
    if (!home) return std::nullopt;
    data = *home / ".local" / "share";
  }
  return *data / "platform" / "app-groups";
}

bool isValidAppGroupIdentifier(std::string_view identifier) {
  if (identifier.empty() || identifier.size() > 255) return false;
  if (identifier == "." || identifier == "..") return false;
  for (const char c : identifier) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '.' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

std::string containerRefusal(const std::filesystem::path& root, const std::string& identifier,
                             const PathProblem& problem) {
  if (problem.entry == root / identifier && problem.atFolder)
    return pathRefusal("the App Group container", root / identifier, problem);
  // The root itself, or a folder on its way.
  return pathRefusal("the App Group folder", root, problem);
}

ContainerLookup lookUpContainer(std::string_view groupIdentifier) {
  if (!isValidAppGroupIdentifier(groupIdentifier)) return {};
  const auto root = appGroupsRoot();
  if (!root) return {};
  const std::string id(groupIdentifier);
  const auto user = ::geteuid();
  FileDescriptor folder;
  // What is missing or of another kind (a file, a link) is simply no
  // container; only what another user could change is refused in words.
  if (auto problem = ownedPathProblem(*root, {user, std::nullopt}, &folder))
    return {std::nullopt, problem->ownership ? containerRefusal(*root, id, *problem) : ""};
  struct stat status {};
  if (::fstatat(folder.get(), id.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return {};
  if (auto problem = ownedEntryProblem(status, {OwnedEntryRules::Kind::folder, user})) {
    auto refused = entryRefused(*root / id, std::move(*problem));
    return {std::nullopt, refused.ownership ? containerRefusal(*root, id, refused) : ""};
  }
  return {*root / id, {}};
}

std::optional<std::filesystem::path> containerURL(std::string_view groupIdentifier) {
  return lookUpContainer(groupIdentifier).container;
}

}  // namespace platform::foundation
