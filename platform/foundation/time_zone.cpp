#include "platform/foundation/time_zone.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform::foundation {
namespace {

std::string afterZoneinfo(std::string_view path) {
  constexpr std::string_view marker = "zoneinfo/";
  const auto at = path.rfind(marker);
  if (at == std::string_view::npos) return std::string(path);
  return std::string(path.substr(at + marker.size()));
}

}  // namespace

std::string deviceTimeZoneIdentifier() {
  if (const char* tz = std::getenv("TZ")) {
    std::string_view value(tz);
    if (!value.empty() && value.front() == ':') value.remove_prefix(1);
    if (!value.empty()) {
      if (value.front() == '/') return afterZoneinfo(value);
      return std::string(value);
    }
  }
  std::error_code error;
  const auto target = std::filesystem::read_symlink("/etc/localtime", error);
  if (!error) {
    const auto zone = afterZoneinfo(target.string());
    if (!zone.empty() && zone != target.string()) return zone;
  }
  return "UTC";
}

}  // namespace platform::foundation
