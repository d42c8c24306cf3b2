#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace plenda::testing {

// A Unix stream socket listening at a path, standing in for the widget
// service: each request arrives as one connection carrying one line.
class UnixListener {
 public:
  explicit UnixListener(std::filesystem::path path, int backlog = 16);
  ~UnixListener();
  UnixListener(const UnixListener&) = delete;
  UnixListener& operator=(const UnixListener&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Whether a connection is waiting to be accepted right now.
  bool hasPendingConnection() const;

  // Accepts the next connection, waiting at most `timeout` for it, and reads
  // everything its peer sent until it closed. Nothing when none came.
  std::optional<std::string> nextRequest(std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace plenda::testing
