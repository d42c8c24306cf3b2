#include "platform/widgetd/app_group_provisioning.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/app_group.h"
#include "platform/foundation/owned_entry.h"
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
  const auto user = ::geteuid();
  // The root is judged as the state folder is (its missing folders made
  // owner-only and judged as made), and the container is made and judged
  // relative to what was judged: nothing is made in a folder that another
  // user could change.
  foundation::FileDescriptor folder;
  if (const auto problem = foundation::ownedPathProblem(*root, {user, 0700}, &folder)) {
    if (!problem->untrusted) {
      throw ExtensionError("cannot make the App Group folder " + root->string() + ": " +
                           problem->entry.string() + " " + problem->problem);
    }
    throw ExtensionError(foundation::containerRefusal(*root, id, *problem));
  }
  if (::mkdirat(folder.get(), id.c_str(), 0700) == 0) {
    const foundation::FileDescriptor made(
        ::openat(folder.get(), id.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // The creation mode passes through the umask.
    if (!made.isOpen() || ::fchmod(made.get(), 0700) != 0) {
      throw ExtensionError("cannot create the App Group container " + container.string() + ": " +
                           std::strerror(errno));
    }
    return container;
  }
  if (errno != EEXIST) {
    throw ExtensionError("cannot create the App Group container " + container.string() + ": " +
                         std::strerror(errno));
  }
  // One already there is used as it is when it is this user's folder alone.
  struct stat status {};
  if (::fstatat(folder.get(), id.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    throw ExtensionError("cannot examine the App Group container " + container.string() + ": " +
                         std::strerror(errno));
  }
  if (auto problem = foundation::ownedEntryProblem(
          status, {foundation::OwnedEntryRules::Kind::folder, user})) {
    throw ExtensionError(foundation::containerRefusal(
        *root, id, foundation::entryRefused(container, std::move(*problem))));
  }
  return container;
}

}  // namespace platform::widgetd
