#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/process_lock.h"
#include "platform/foundation/task_context.h"
#include "platform/widgetkit/widget_family.h"
#include "widgets/core/widget_snapshot.h"
#include "widgets/grid/calendar_grid_mode.h"
#include "widgets/grid/calendar_grid_position.h"

namespace plenda {

// The stored positions of the calendar grid widget's views: one file per
// view, account and layout in "calendar-grid-positions", named by the
// SHA-256 of its key. Per-mode files (a month file, and one week file shared
// by week and fortnight) are moved by `update`; unified files (one per
// widget family) are kept in line with the widget's configuration by
// `adoptUnifiedConfiguration` and moved by the navigation intent.
// Operations only; nothing is cached. Instants are seconds since 1970, keys
// and anchors "yyyy-MM-dd" texts in the snapshot's calendar.
struct CalendarGridPositionStore {
  static constexpr const char* kFolder = "calendar-grid-positions";
  // The lock files of the two update locks, in the container itself.
  static constexpr const char* kWeekLockFile = "calendar-grid-week.lock";
  static constexpr const char* kUnifiedLockFile = "calendar-grid-unified.lock";

  // Serialises the read, check and write of per-mode week and fortnight
  // positions; unifiedUpdateLock those of all unified positions and
  // configuration adoptions. Each is a process-wide mutex plus an exclusive
  // file lock, so that extension processes running at once take turns too.
  // Nothing holds both. A lock file that another process keeps locked past
  // the lock's time budget ends the wait as a failed write; so does the
  // task's cancellation, with CancellationError.
  static platform::foundation::ProcessLock& weekUpdateLock();
  static platform::foundation::ProcessLock& unifiedUpdateLock();

  // ---- Files

  // The per-mode file: "month" for month, "week-config-v1" for week and
  // fortnight.
  static std::filesystem::path location(std::string_view viewID, CalendarGridMode mode,
                                        std::string_view accountKey,
                                        const std::filesystem::path& container);
  // The unified file of a family: "unified-config-v2:<family>" for medium,
  // large and extra large; "unified-config-v1" for no or any other family.
  static std::filesystem::path unifiedLocation(
      std::string_view viewID, std::string_view accountKey,
      std::optional<platform::widgetkit::WidgetFamily> family,
      const std::filesystem::path& container);
  // The calendar state reader for this record: no link, no FIFO, a regular
  // file of at most 4096 bytes that decodes. Nothing on any failure.
  static std::optional<CalendarGridPosition> read(const std::filesystem::path& file);

  // ---- Position tokens, which every navigation button carries

  // Month: the anchor. Week: "week:7:<anchor>:<revision or initial>".
  // Fortnight: "fortnight:14:<anchor>:<revision or initial>".
  static std::string sourcePosition(std::string_view anchor, CalendarGridMode mode,
                                    const std::optional<std::string>& revision);
  // "unified-v2:<family>:<mode>:<anchor>:<revision or nothing>"; the empty
  // text for a family other than medium, large and extra large.
  static std::string unifiedSourcePosition(const CalendarGridPosition& position,
                                           platform::widgetkit::WidgetFamily family);
  // The family of a five-part "unified-v2" token; nothing otherwise.
  static std::optional<platform::widgetkit::WidgetFamily> unifiedFamily(std::string_view token);

  // ---- Dates

  // The start of the day of a strict "yyyy-MM-dd" key that names a real day.
  static std::optional<double> date(std::string_view key, const WidgetSnapshot& snapshot);
  // The first day of the month (month) or week (week, fortnight) of now.
  static std::string defaultAnchor(CalendarGridMode mode, const WidgetSnapshot& snapshot,
                                   double now);
  // Week and fortnight: 7 or 14 days from the anchor as it is. Month: 42
  // days from the week that holds the anchor. Empty for a bad anchor.
  static std::vector<double> visibleDates(std::string_view anchor, CalendarGridMode mode,
                                          const WidgetSnapshot& snapshot);
  // A real period start whose days (the month's, or the visible ones of a
  // week or fortnight) are all among the snapshot's days.
  static bool validAnchor(std::string_view anchor, CalendarGridMode mode,
                          const WidgetSnapshot& snapshot);
  // The anchor one period earlier (-1) or later (+1), when that is valid.
  static std::optional<std::string> shiftedAnchor(std::string_view anchor, int direction,
                                                  CalendarGridMode mode,
                                                  const WidgetSnapshot& snapshot);

  // ---- Per-mode positions

  // The stored per-mode position of a view as it may be used at `now`
  // (a week or fortnight position that follows today moved to the current
  // week), or nothing. Without a container the App Group container is
  // looked up. Never throws.
  static std::optional<CalendarGridPosition> position(
      std::string_view viewID, CalendarGridMode mode, const WidgetSnapshot& snapshot, double now,
      const std::optional<std::filesystem::path>& container = std::nullopt);

  // Applies one navigation operation to a per-mode position, but only when
  // every text the button carries still describes the stored state. Throws
  // CalendarGridError (unavailable; stalePosition, after which nothing has
  // changed), the container's and the write's WidgetCommandError (the lock
  // not taken in time included), a std::system_error when a month position
  // cannot be removed, or CancellationError when the task is cancelled while
  // it waits for the lock.
  static void update(std::string_view accountKey, std::string_view viewID, CalendarGridMode mode,
                     std::string_view generationMonth, std::string_view currentMonth,
                     std::string_view timeZone, std::string_view sourcePosition,
                     std::string_view operation, std::string_view value,
                     const WidgetSnapshot& snapshot, double now,
                     const std::optional<std::filesystem::path>& container = std::nullopt,
                     const platform::foundation::TaskContext& task = {});

  // ---- Unified positions

  // The unified position in `file` as it may be used at `now` (one that
  // follows today moved to the current period), of the given mode when one
  // is given, or nothing. Never throws.
  static std::optional<CalendarGridPosition> validatedUnifiedPosition(
      std::string_view viewID, std::optional<CalendarGridMode> mode, const WidgetSnapshot& snapshot,
      double now, const std::filesystem::path& file);

  // Brings the unified position of a view and family in line with the
  // configured mode: creates it (following today) when there is none,
  // leaves it when its mode is already the configured one, re-anchors it
  // when the mode changed. A run that started (configurationStartedAt)
  // before another run last applied its configuration gives up. Returns the
  // position in force. Throws CalendarGridError, the container's and the
  // write's WidgetCommandError (the lock not taken in time included), or
  // CancellationError when the task is cancelled while it waits for the lock.
  static CalendarGridPosition adoptUnifiedConfiguration(
      std::string_view viewID, CalendarGridMode mode, platform::widgetkit::WidgetFamily family,
      const WidgetSnapshot& snapshot, double now, std::optional<double> configurationStartedAt,
      const std::optional<std::filesystem::path>& container = std::nullopt,
      const platform::foundation::TaskContext& task = {});

  // Medium, large or extra large: the families that have unified positions.
  static bool isUnifiedFamily(platform::widgetkit::WidgetFamily family);
  // Whether a family may show a mode: medium shows only week.
  static bool familyAllows(platform::widgetkit::WidgetFamily family, CalendarGridMode mode);
  // Takes the file lock of a held update lock in the container. Throws
  // WidgetCommandError::writeFailed when the lock file cannot be used or
  // stays locked past the lock's budget, CancellationError when the task is
  // cancelled meanwhile.
  static void lockContainer(platform::foundation::ProcessLock::Holder& holder,
                            const std::filesystem::path& container, const char* lockFile,
                            const platform::foundation::TaskContext& task);
};

}  // namespace plenda
