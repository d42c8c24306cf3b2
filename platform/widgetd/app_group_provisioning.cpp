#include "platform/widgetd/app_group_provisioning.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/foundation/app_group.h"
#include "platform/foundation/folders.h"
#include "platform/widgetd/installed_extension.h"

namespace platform::widgetd {

std::filesystem::path provisionAppGroup(std::string_view identifier) {
  const std::string id(identifier);
  if (!foundation::isValidAppGroupIdentifier(identifier)) {
    throw ExtensionError("the App Group identifier \"" + id +
                         "\" is not valid (1 to 255 of A-Z a-z 0-9 . -)");
  }
  const auto root = foundation::appGroupsRoot();
  if (!root)
    throw ExtensionError("no folder for App Group containers: set PLATFORM_APP_GROUPS_DIR or HOME");
  const auto container = *root / id;
  try {
    foundation::makeFolders(*root, std::filesystem::perms::owner_all);
  } catch (const std::system_error& error) {
    throw ExtensionError("cannot make the App Group folder " + root->string() + ": " +
                         error.what());
  }
  if (::mkdir(container.c_str(), 0700) == 0) return container;
  if (errno != EEXIST) {
    throw ExtensionError("cannot create the App Group container " + container.string() + ": " +
                         std::strerror(errno));
  }
  struct stat info {};
  if (::lstat(container.c_str(), &info) != 0) {
    throw ExtensionError("cannot use the App Group container " + container.string() + ": " +
                         std::strerror(errno));
  }
  if (S_ISLNK(info.st_mode)) {
    throw ExtensionError("the App Group container " + container.string() + " is a symbolic link");
  }
  if (!S_ISDIR(info.st_mode))
    throw ExtensionError("the App Group container " + container.string() + " is not a folder");
  if (info.st_uid != ::geteuid()) {
    throw ExtensionError("the App Group container " + container.string() +
                         " belongs to another user");
  }
  return container;
}

}  // namespace platform::widgetd
