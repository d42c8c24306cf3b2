#pragma once

#include <filesystem>
#include <string_view>

namespace platform::widgetd {

// Provides the App Group container "<root>/<identifier>" that an installed
// extension declares (the root from PLATFORM_APP_GROUPS_DIR or XDG_DATA_HOME):
// the root is judged as lookUpContainer judges it (missing folders on its way
// made owner-only), then the container is made with mode 0700 in what was
// judged, or an existing folder of this user's that no one else may write to
// is used as it is. Throws ExtensionError, with the one line of refusal, for
// an invalid identifier, no root, a root that another user could change, or
// something at the path that is a symbolic link, not a folder, another
// user's or writable by others.
std::filesystem::path provisionAppGroup(std::string_view identifier);

}  // namespace platform::widgetd
