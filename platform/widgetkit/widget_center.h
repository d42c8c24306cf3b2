#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform::widgetkit {

// The widget service's side door for host applications: asks it to reload
// widget timelines. Each request is one line ("reload-all" or
// "reload-kind <kind>") on a fresh connection to the service's Unix stream
// socket. A request is fire-and-forget: when no service listens, or the
// service cannot take the connection at once, the request is dropped without
// an error, as a reload asked of an absent widget service changes nothing.
class WidgetCenter {
 public:
  static WidgetCenter& shared();

  void reloadAllTimelines() noexcept;
  // A kind that cannot travel as one word of one line (empty, or holding a
  // space or a control character) is not sent.
  void reloadTimelines(std::string_view kind) noexcept;

  // Where the service listens: PLATFORM_WIDGET_CENTER_SOCKET, else
  // "$XDG_RUNTIME_DIR/platform/widget-center.sock"; nothing when neither is set.
  static std::optional<std::filesystem::path> socketPath();
};

}  // namespace platform::widgetkit
