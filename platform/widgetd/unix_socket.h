#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace platform::widgetd {

class SocketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A Unix stream socket listening at a path (mode 0600, non-blocking, with
// the system's longest queue of connections not yet taken), in a folder of
// this user's that no other user can reach (judged as ownedPathProblem
// judges a folder; refused in one line otherwise). A stale
// socket left there by a service that is gone is replaced; a live one, or
// anything that is not a socket, is refused. The path is removed again when
// the listener goes away, as long as it is still this listener's socket.
class UnixListener {
 public:
  explicit UnixListener(std::filesystem::path path);
  ~UnixListener();
  UnixListener(const UnixListener&) = delete;
  UnixListener& operator=(const UnixListener&) = delete;

  int descriptor() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  // The next waiting connection (non-blocking, close-on-exec), or -1.
  int accept() const;

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// A blocking connection to the socket at the path; throws SocketError.
int connectUnix(const std::filesystem::path& path);

// The process at the other end of a connected socket, as it was when it
// connected: its pid, 0 when unknown.
std::int64_t peerProcess(int fd);

// Sends all bytes on a blocking socket (never raising SIGPIPE); false when
// the peer is gone.
bool sendAll(int fd, std::string_view bytes);
// Sends what the socket takes now, without waiting (never raising SIGPIPE):
// how many bytes it took, 0 when it is full; none when the peer is gone.
std::optional<std::size_t> sendAvailable(int fd, std::string_view bytes);

}  // namespace platform::widgetd
