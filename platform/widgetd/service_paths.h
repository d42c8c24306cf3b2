#pragma once

#include <filesystem>
#include <optional>

namespace platform::widgetd {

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
};

}  // namespace platform::widgetd
