#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/calendar.h"
#include "platform/foundation/localized_error.h"
#include "tests/lists/lists_fixture.h"
#include "tests/support/temporary_directory.h"
#include "widgets/channel/widget_command_transport.h"
#include "widgets/grid/calendar_grid_error.h"
#include "widgets/grid/calendar_grid_position.h"
#include "widgets/grid/calendar_grid_position_store.h"
#include "widgets/lists/calendar_state.h"
#include "widgets/lists/calendar_view_entity.h"

namespace plenda::testing {

inline const std::string kView = "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab";
inline const std::string kRevision = "0c1d2e3f-4a5b-4c6d-8e9f-a0b1c2d3e4f5";
inline constexpr double kDay = 86400;

// Every date key from `first` to `last`, both included.
inline std::vector<std::string> dayKeys(const std::string& first, const std::string& last) {
  const auto calendar = platform::foundation::Calendar::gregorian("UTC");
  const auto parse = [&](const std::string& key) {
    return *calendar.date(std::stoi(key.substr(0, 4)), std::stoi(key.substr(5, 2)),
                          std::stoi(key.substr(8, 2)));
  };
  std::vector<std::string> keys;
  for (double day = parse(first); day <= parse(last); day += kDay)
    keys.push_back(formatDateKey(calendar, day));
  return keys;
}

// The sample snapshot (ready, Asia/Shanghai, generated at kNow, today
// 2026-01-15, weeks from Monday) holding the days from `first` to `last`,
// valid for 30 days.
inline JSONValue gridSnapshotJSON(const std::string& first = "2025-12-01",
                                  const std::string& last = "2026-02-28") {
  auto json = sampleSnapshot();
  JSONValue::Array days;
  for (const auto& key : dayKeys(first, last)) days.push_back(sampleDay(key));
  member(json, "days") = std::move(days);
  member(json, "validUntil") = kNowMs + 30 * kDay * 1000.0;
  return json;
}

inline WidgetSnapshot gridSnapshot(const std::string& first = "2025-12-01",
                                   const std::string& last = "2026-02-28") {
  return decodeSnapshot(gridSnapshotJSON(first, last));
}

// A snapshot in another zone and first weekday, for pure date rules.
inline WidgetSnapshot zoneSnapshot(const std::string& zone, int weekStartDay,
                                   const std::string& first, const std::string& last) {
  auto json = gridSnapshotJSON(first, last);
  member(json, "timeZone") = zone;
  member(json, "weekStartDay") = weekStartDay;
  return decodeSnapshot(json);
}

// A position as the grid's writers leave it, written against the sample
// snapshot at kNow.
inline CalendarGridPosition storedPosition(CalendarGridMode mode, const std::string& anchor,
                                           bool withRevisionFields = true) {
  CalendarGridPosition position;
  position.viewID = kView;
  position.mode = mode;
  position.accountKey = kAccountKey;
  position.timeZone = "Asia/Shanghai";
  position.generationMonth = "2026-01";
  position.currentMonth = "2026-01";
  position.anchor = anchor;
  position.updatedAt = kNowMs - 5000;
  if (withRevisionFields) {
    position.revision = kRevision;
    position.followsToday = false;
    position.configurationAppliedAt = kNowMs - 10000;
  }
  return position;
}

inline void store(const CalendarGridPosition& position, const std::filesystem::path& file) {
  WidgetCommandTransport::writeAtomically(position, file);
}

// What a call ends with: "" when it returns, "unavailable" or "stale" for
// the grid's error, otherwise the error's description.
inline std::string outcome(const std::function<void()>& call) {
  try {
    call();
  } catch (const CalendarGridError& error) {
    return error.errorCase() == CalendarGridError::Case::unavailable ? "unavailable" : "stale";
  } catch (const platform::foundation::LocalizedError& error) {
    return error.description();
  } catch (const std::exception& error) {
    return std::string("exception: ") + error.what();
  }
  return "";
}

// The lists' container fixture (Asia/Shanghai, clock at kNow) holding the
// grid snapshot.
class GridTest : public ListsTest {
 protected:
  GridTest() { write(gridSnapshotJSON()); }

  const std::filesystem::path& dir() const { return container.container(); }
  std::filesystem::path positions() const { return dir() / CalendarGridPositionStore::kFolder; }
  std::vector<std::string> positionFiles() const { return folderEntries(positions()); }
};

}  // namespace plenda::testing
