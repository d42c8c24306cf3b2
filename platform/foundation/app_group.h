#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/owned_entry.h"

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

// What looking for an App Group's container found.
struct ContainerLookup {
  std::optional<std::filesystem::path> container;
  // When the root or the container is there but another user could change
  // it: the one line that says which folder and why. Empty when there simply
  // is none (nothing there, or a file or a link in its place).
  std::string refusal;
};

// The container of an App Group: "<root>/<identifier>" when the identifier is
// valid, the root is judged as ownedPathProblem judges a folder of this
// user's (nothing on its way in another user's reach), and the container is
// a real folder in it (not a symbolic link) of this user's that no one else
// may write to. The lookup never creates anything; the widget service
// provisions containers.
ContainerLookup lookUpContainer(std::string_view groupIdentifier);
// The container alone.
std::optional<std::filesystem::path> containerURL(std::string_view groupIdentifier);

// The one line refusing a container, or the App Group root on its way.
std::string containerRefusal(const std::filesystem::path& root, const std::string& identifier,
                             const PathProblem& problem);

}  // namespace platform::foundation
