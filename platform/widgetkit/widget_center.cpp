#include "platform/widgetkit/widget_center.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::widgetkit {
namespace {

bool isOneWord(std::string_view kind) {
  if (kind.empty()) return false;
  for (const char c : kind) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return false;
  }
  return true;
}

// Connects without blocking (a full backlog refuses at once) and writes the
// line; SIGPIPE is never raised in the host, whatever the peer does.
void sendLine(std::string_view line) noexcept {
  try {
    const auto path = WidgetCenter::socketPath();
    if (!path) return;
    const std::string& text = path->native();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (text.size() >= sizeof(address.sun_path)) return;
    std::memcpy(address.sun_path, text.data(), text.size());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
      std::size_t sent = 0;
      while (sent < line.size()) {
        const ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
    }
    ::close(fd);
  } catch (...) {
    // Dropped like any other request the service cannot take.
  }
}

}  // namespace

WidgetCenter& WidgetCenter::shared() {
  static WidgetCenter center;
  return center;
}

void WidgetCenter::reloadAllTimelines() noexcept { sendLine("reload-all\n"); }

void WidgetCenter::reloadTimelines(std::string_view kind) noexcept {
  if (!isOneWord(kind)) return;
  try {
    std::string line = "reload-kind ";
    line.append(kind);
    line.push_back('\n');
    sendLine(line);
  } catch (...) {
    // Out of memory: dropped like any other request the service cannot take.
  }
}

std::optional<std::filesystem::path> WidgetCenter::socketPath() {
  const char* explicitPath = std::getenv("PLATFORM_WIDGET_CENTER_SOCKET");
  if (explicitPath != nullptr && *explicitPath != '\0') return std::filesystem::path(explicitPath);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return std::nullopt;
  return std::filesystem::path(runtime) / "platform" / "widget-center.sock";
}

}  // namespace platform::widgetkit
