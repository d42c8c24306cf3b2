#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/owned_entry.h"

namespace platform::widgetd {

using foundation::PathProblem;

// Where the widget service keeps its state.
struct ServicePaths {
  std::filesystem::path state;  // PLATFORM_WIDGETD_DIR, else $XDG_STATE_HOME/platform/widgetd

  std::filesystem::path desktop() const { return state / "desktop.json"; }
  std::filesystem::path control() const { return state / "control.sock"; }
  std::filesystem::path lock() const { return state / "widgetd.lock"; }
  std::filesystem::path pictures() const { return state / "pictures"; }

  // From the environment (XDG_STATE_HOME defaulting to ~/.local/state);
  // nothing when no variable gives a usable folder.
  static std::optional<ServicePaths> fromEnvironment();

  // Why the state folder is not `user`'s alone, judged as
  // ownedFolderPathProblem judges a folder (missing folders on the way made,
  // mode 0700, when `makeMissing`).
  std::optional<PathProblem> stateProblem(uid_t user, bool makeMissing) const;
  // The one line that refuses the state folder for `problem`.
  std::string refusal(const PathProblem& problem) const;
};

}  // namespace platform::widgetd
