/*
 * Stands in for a server on a Unix socket: it takes what a client sends and answers nothing. The
 * constructor already listens, so clients can connect and queue before nextRequest accepts them,
 * one connection for each call.
 */
#include "tests/support/unix_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace plenda::testing {
namespace {

bool readable(int fd, int timeoutMs) {
  pollfd pending{fd, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&pending, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

}  // namespace

UnixListener::UnixListener(std::filesystem::path path, int backlog) : path_(std::move(path)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path_.native();
  // Leaves room for the closing zero: with the 108 bytes Linux has here, 107 characters fit.
  if (text.size() >= sizeof(address.sun_path)) throw std::runtime_error("socket path too long: " + text);
  std::memcpy(address.sun_path, text.data(), text.size());
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd_, backlog) != 0) {
    // Read before close, which may change errno.
    const std::string reason = std::strerror(errno);
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("cannot listen at " + text + ": " + reason);
  }
}

UnixListener::~UnixListener() {
  ::close(fd_);
  ::unlink(path_.c_str());
}

bool UnixListener::hasPendingConnection() const { return readable(fd_, 0); }

// The timeout applies to each wait anew, not to the whole call. A client that goes quiet ends the
// request with what has arrived, and one that sends nothing gives an empty string, not nullopt.
std::optional<std::string> UnixListener::nextRequest(std::chrono::milliseconds timeout) {
  if (!readable(fd_, static_cast<int>(timeout.count()))) return std::nullopt;
  const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (connection < 0) return std::nullopt;
  std::string received;
  char buffer[512];
  for (;;) {
    if (!readable(connection, static_cast<int>(timeout.count()))) break;
    const ssize_t n = ::read(connection, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(connection);
  return received;
}

}  // namespace plenda::testing
