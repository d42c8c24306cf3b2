/*
 * Holds the checks and the file access shared by calendar state stores. A store lowers the id for
 * its key, tests the snapshot, resolves the container and then reads the bytes.
 */
#include "widgets/lists/calendar_state.h"

#include <cmath>

#include "platform/foundation/bounded_read.h"
#include "platform/foundation/sha256.h"
#include "platform/foundation/time_zone.h"
#include "widgets/channel/widget_command_transport.h"

namespace plenda {

std::string lowercasedViewID(std::string_view viewID) {
  std::string lower(viewID);
  for (auto& c : lower) {
    // Plain ASCII arithmetic keeps the result, and so the file names hashed from it, independent
    // of the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::optional<std::filesystem::path> calendarStateContainer(const std::optional<std::filesystem::path>& container) {
  if (container) return container;
  try {
    return WidgetCommandTransport::containerURL();
  } catch (const WidgetCommandError&) {
    return std::nullopt;
  }
}

bool calendarStateUsable(const WidgetSnapshot& snapshot, double now) {
  const double nowMs = now * 1000.0;
  if (snapshot.privacyState != "ready") return false;
  if (!platform::foundation::isSHA256Hex(snapshot.accountKey)) return false;
  if (platform::foundation::deviceTimeZoneIdentifier() != snapshot.timeZone) return false;
  // Must precede the comparisons: an infinite validUntil would otherwise count as valid forever.
  if (!std::isfinite(snapshot.generatedAt) || !std::isfinite(snapshot.validUntil)) return false;
  if (!(snapshot.generatedAt <= nowMs + 60000.0)) return false;
  return nowMs < snapshot.validUntil;
}

std::optional<std::string> readCalendarStateBytes(const std::filesystem::path& file) {
  using platform::foundation::SymbolicLinks;
  // Going up two levels from "<container>/<folder>/<name>" gives the container, below which links
  // are refused; a file at another depth would get the wrong base.
  const auto bytes =
      platform::foundation::readRegularFile(file, {.maxBytes = kMaxCalendarStateFileBytes,
                                                   .links = SymbolicLinks::refusedBelow,
                                                   .padding = 0,
                                                   .below = file.parent_path().parent_path()});
  // An empty file counts as absent, so a decoder is never given empty input.
  if (!bytes || bytes->empty()) return std::nullopt;
  return std::string(bytes->view());
}

}  // namespace plenda
