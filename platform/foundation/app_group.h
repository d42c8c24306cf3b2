#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform::foundation {

// The folder that holds every App Group container: PLATFORM_APP_GROUPS_DIR,
// else "$XDG_DATA_HOME/platform/app-groups" (XDG_DATA_HOME defaulting to
// "$HOME/.local/share"). Either variable counts only with an absolute path.
// Nothing when no variable gives a usable path.
std::optional<std::filesystem::path> appGroupsRoot();

// Whether an App Group identifier may name a container: 1 to 255 bytes of
// [A-Za-z0-9.-], and neither "." nor "..". The length and bytes are checked,
// so an identifier with an embedded NUL is refused.
bool isValidAppGroupIdentifier(std::string_view identifier);

// The container of an App Group: "<root>/<identifier>" when the identifier is
// valid and that path is a real directory (not a symbolic link) owned by this
// user. The lookup never creates anything; the widget service provisions
// containers.
std::optional<std::filesystem::path> containerURL(std::string_view groupIdentifier);

}  // namespace platform::foundation
