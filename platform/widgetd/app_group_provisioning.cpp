#include "platform/widgetd/app_group_provisioning.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/foundation/app_group.h"
#include "platform/foundation/folders.h"
#include "platform/widgetd/installed_extension.h"
#include "platform/widgetd/owned_entry.h"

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
  // Used as it is when it is this user's folder; others may write to it as
  // the user allows (the host shares it).
  if (const auto problem =
          ownedEntryProblem(container, {OwnedEntryRules::Kind::folder, ::geteuid(), false, true})) {
    throw ExtensionError("the App Group container " + container.string() + " " + *problem);
  }
  return container;
}

}  // namespace platform::widgetd
