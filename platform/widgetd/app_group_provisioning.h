#pragma once

#include <filesystem>
#include <string_view>

namespace platform::widgetd {

// Provides the App Group container "<root>/<identifier>" that an installed
// extension declares (the root from PLATFORM_APP_GROUPS_DIR or XDG_DATA_HOME):
// creates it with mode 0700 when missing, and uses an existing directory of
// this user as it is. Throws ExtensionError for an invalid identifier, no
// root, or something at the path that is a symbolic link, not a directory or
// another user's.
std::filesystem::path provisionAppGroup(std::string_view identifier);

}  // namespace platform::widgetd
