#include "platform/foundation/app_group.h"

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

std::optional<std::filesystem::path> containerURL(std::string_view groupIdentifier) {
  if (!isValidAppGroupIdentifier(groupIdentifier)) return std::nullopt;
  const auto root = appGroupsRoot();
  if (!root) return std::nullopt;
  auto container = *root / std::string(groupIdentifier);
  struct stat info {};
  if (::lstat(container.c_str(), &info) != 0) return std::nullopt;
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return std::nullopt;
  return container;
}

}  // namespace platform::foundation
