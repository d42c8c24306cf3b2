/*
 * Names the files, builds and parses the position tokens, and supplies the locks that reading and
 * moving grid positions rest on. Files are found by hashing a key, so the layout texts are part of
 * the storage format: altering one leaves existing files unread. Per-mode tokens are rebuilt from
 * the stored state and compared with the text a button carries, which makes their exact spelling
 * matter too. The date functions keep nothing and ask a GridCalendar made from the snapshot on
 * each call.
 */
#include "widgets/grid/calendar_grid_position_store.h"

#include <system_error>

#include "platform/foundation/sha256.h"
#include "widgets/channel/widget_command_error.h"
#include "widgets/grid/grid_calendar.h"
#include "widgets/lists/calendar_state.h"

namespace plenda {
namespace {

using platform::widgetkit::WidgetFamily;

// The key is "<view ID>:<layout>:<account key>", with the ID in lower case so that either spelling
// of one UUID leads to the same file. Hashing gives a name of fixed length and keeps characters of
// the account key, such as a slash, out of the path.
std::filesystem::path positionFile(std::string_view viewID, std::string_view layout,
                                   std::string_view accountKey,
                                   const std::filesystem::path& container) {
  std::string key = lowercasedViewID(viewID);
  key += ':';
  key += layout;
  key += ':';
  key += accountKey;
  return container / CalendarGridPositionStore::kFolder /
         (platform::foundation::sha256Hex(key) + ".json");
}

}  // namespace

// Its name differs from the unified lock's, so a week move does not wait for a configuration
// adoption; the two write different files.
platform::foundation::ProcessLock& CalendarGridPositionStore::weekUpdateLock() {
  return platform::foundation::ProcessLock::named("calendar-grid-week");
}

platform::foundation::ProcessLock& CalendarGridPositionStore::unifiedUpdateLock() {
  return platform::foundation::ProcessLock::named("calendar-grid-unified");
}

// The holder must already have the in-process lock. Only system errors become a failed write; a
// cancellation passes through unchanged, so the caller can tell the two apart.
void CalendarGridPositionStore::lockContainer(platform::foundation::ProcessLock::Holder& holder,
                                              const std::filesystem::path& container,
                                              const char* lockFile,
                                              const platform::foundation::TaskContext& task) {
  try {
    holder.lockFile(container / lockFile, task);
  } catch (const std::system_error&) {
    // Without the lock the read, check and write could interleave with
    // another process's (one that holds it for ever, stopped mid-write, may
    // not hold this one up either); writing nothing is the safe answer.
    throw WidgetCommandError::writeFailed();
  }
}

bool CalendarGridPositionStore::isUnifiedFamily(WidgetFamily family) {
  return family == WidgetFamily::systemMedium || family == WidgetFamily::systemLarge ||
         family == WidgetFamily::systemExtraLarge;
}

// Restricts medium alone: a family outside the unified ones passes for every mode, so this does
// not replace isUnifiedFamily().
bool CalendarGridPositionStore::familyAllows(WidgetFamily family, CalendarGridMode mode) {
  return family != WidgetFamily::systemMedium || mode == CalendarGridMode::week;
}

std::filesystem::path CalendarGridPositionStore::location(std::string_view viewID,
                                                          CalendarGridMode mode,
                                                          std::string_view accountKey,
                                                          const std::filesystem::path& container) {
  // Week and fortnight share a file, so storing one replaces the other, and a reader has to check
  // the mode of what it finds.
  return positionFile(viewID, mode == CalendarGridMode::month ? "month" : "week-config-v1",
                      accountKey, container);
}

std::filesystem::path CalendarGridPositionStore::unifiedLocation(
    std::string_view viewID, std::string_view accountKey, std::optional<WidgetFamily> family,
    const std::filesystem::path& container) {
  // The family becomes part of the hashed key, so a medium and a large widget with the same view
  // ID keep separate positions.
  if (family && isUnifiedFamily(*family)) {
    return positionFile(
        viewID, "unified-config-v2:" + std::string(platform::widgetkit::familyName(*family)),
        accountKey, container);
  }
  return positionFile(viewID, "unified-config-v1", accountKey, container);
}

std::optional<CalendarGridPosition> CalendarGridPositionStore::read(
    const std::filesystem::path& file) {
  return readCalendarStateFile<CalendarGridPosition>(file);
}

// A month has no revision, so its token is the anchor alone. A week at 2024-03-04 without one
// gives "week:7:2024-03-04:initial"; storing a revision changes the token and makes buttons drawn
// earlier stale.
std::string CalendarGridPositionStore::sourcePosition(std::string_view anchor,
                                                      CalendarGridMode mode,
                                                      const std::optional<std::string>& revision) {
  switch (mode) {
    case CalendarGridMode::month:
      return std::string(anchor);
    case CalendarGridMode::week:
      return "week:7:" + std::string(anchor) + ":" + revision.value_or("initial");
    case CalendarGridMode::fortnight:
      return "fortnight:14:" + std::string(anchor) + ":" + revision.value_or("initial");
  }
  return std::string(anchor);
}

std::string CalendarGridPositionStore::unifiedSourcePosition(const CalendarGridPosition& position,
                                                             WidgetFamily family) {
  if (!isUnifiedFamily(family)) return "";
  std::string token = "unified-v2:";
  token += platform::widgetkit::familyName(family);
  token += ':';
  token += rawValue(position.mode);
  token += ':';
  token += position.anchor;
  token += ':';
  // A missing revision still leaves the colon before it, so the token keeps the five parts that
  // unifiedFamily() counts.
  token += position.revision.value_or("");
  return token;
}

std::optional<WidgetFamily> CalendarGridPositionStore::unifiedFamily(std::string_view token) {
  std::vector<std::string_view> parts;
  std::size_t begin = 0;
  for (;;) {
    // Empty parts are kept: "unified-v2:large:month:2024-03-01:" splits into five, the last one
    // empty.
    const auto colon = token.find(':', begin);
    parts.push_back(token.substr(
        begin, colon == std::string_view::npos ? std::string_view::npos : colon - begin));
    if (colon == std::string_view::npos) break;
    begin = colon + 1;
  }
  // Only the number of parts, the prefix and the family are checked; mode, anchor and revision may
  // hold any text without a colon.
  if (parts.size() != 5 || parts[0] != "unified-v2") return std::nullopt;
  if (parts[1] == "medium") return WidgetFamily::systemMedium;
  if (parts[1] == "large") return WidgetFamily::systemLarge;
  if (parts[1] == "extraLarge") return WidgetFamily::systemExtraLarge;
  return std::nullopt;
}

std::optional<double> CalendarGridPositionStore::date(std::string_view key,
                                                      const WidgetSnapshot& snapshot) {
  return GridCalendar(snapshot).date(key);
}

std::string CalendarGridPositionStore::defaultAnchor(CalendarGridMode mode,
                                                     const WidgetSnapshot& snapshot, double now) {
  return GridCalendar(snapshot).defaultAnchor(mode, now);
}

std::vector<double> CalendarGridPositionStore::visibleDates(std::string_view anchor,
                                                            CalendarGridMode mode,
                                                            const WidgetSnapshot& snapshot) {
  return GridCalendar(snapshot).visibleDates(anchor, mode);
}

bool CalendarGridPositionStore::validAnchor(std::string_view anchor, CalendarGridMode mode,
                                            const WidgetSnapshot& snapshot) {
  return GridCalendar(snapshot).validAnchor(anchor, mode);
}

std::optional<std::string> CalendarGridPositionStore::shiftedAnchor(
    std::string_view anchor, int direction, CalendarGridMode mode, const WidgetSnapshot& snapshot) {
  return GridCalendar(snapshot).shiftedAnchor(anchor, direction, mode);
}

}  // namespace plenda
