#pragma once

#include <mutex>
#include <ostream>
#include <string_view>

namespace platform::widgetd {

// The service's log: one line per action, from any thread, each written
// whole and with control characters replaced by spaces.
class ServiceLog {
 public:
  explicit ServiceLog(std::ostream& out) : out_(out) {}
  void line(std::string_view text);

 private:
  std::mutex mutex_;
  std::ostream& out_;
};

}  // namespace platform::widgetd
