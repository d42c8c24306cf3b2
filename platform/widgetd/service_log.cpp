#include "platform/widgetd/service_log.h"

#include <string>

namespace platform::widgetd {

void ServiceLog::line(std::string_view text) {
  std::string line = "widgetd: ";
  line.append(text);
  for (auto& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  line.push_back('\n');
  std::lock_guard lock(mutex_);
  out_ << line << std::flush;
}

}  // namespace platform::widgetd
