/*
 * Settles on a time-zone identifier. A requested one is kept if ICU knows it; otherwise TZ is
 * consulted, then the /etc/localtime link, then "UTC". A name taken from TZ or the link is not
 * checked with ICU.
 */
#include "platform/foundation/time_zone.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace platform::foundation {
namespace {

std::string afterZoneinfo(std::string_view path) {
  constexpr std::string_view marker = "zoneinfo/";
  // The last marker counts: "/usr/share/zoneinfo/Europe/Paris" gives "Europe/Paris". Without one
  // the path comes back whole.
  const auto at = path.rfind(marker);
  if (at == std::string_view::npos) return std::string(path);
  return std::string(path.substr(at + marker.size()));
}

bool isKnownZone(std::string_view identifier) {
  const std::unique_ptr<icu::TimeZone> zone(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
          icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())))));
  icu::UnicodeString resolved;
  // ICU answers an unknown identifier with a zone named "Etc/Unknown" rather than null.
  return zone != nullptr && zone->getID(resolved) != UNICODE_STRING_SIMPLE("Etc/Unknown");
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
    // An unchanged target had no marker, so it names no zone.
    if (!zone.empty() && zone != target.string()) return zone;
  }
  return "UTC";
}

std::string timeZoneIdentifierOrDevice(std::string_view identifier) {
  if (identifier.size() <= 256 && isKnownZone(identifier)) return std::string(identifier);
  return deviceTimeZoneIdentifier();
}

}  // namespace platform::foundation
