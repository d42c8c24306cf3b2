#pragma once

// Snapshots and entries for drawing the calendar grid, made in memory
// without the test framework (the gallery and the benchmark use them too).

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/calendar.h"
#include "widgets/core/widget_snapshot.h"
#include "widgets/grid/calendar_grid_entry.h"
#include "widgets/grid/calendar_grid_sample.h"

namespace plenda::testing {

// 2026-01-15 12:00 in Asia/Shanghai, when the grid's pictures are taken.
inline constexpr double kGridNow = 1768449600.0;
inline const std::string kGridView = "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab";

inline WidgetTask gridTask(const std::string& id, const std::string& title,
                           const std::string& color) {
  WidgetTask task;
  task.id = id;
  task.title = title;
  task.color = color;
  return task;
}

// A ready snapshot in Asia/Shanghai generated at kGridNow (today
// 2026-01-15, weeks from Monday, valid for 30 days) holding every day from
// December 2025 to February 2026, each with `tasksPerDay` tasks (its total
// as many) and a lunar label.
inline WidgetSnapshot gridViewSnapshot(int tasksPerDay = 0) {
  static const char* const kTitles[] = {"整理本周计划", "产品设计讨论", "阅读与复盘", "团队周会",
                                        "健身"};
  static const char* const kColors[] = {"#e6e4e6", "#edaa72", "#f6aba6", "#a6d8f6", "#c5e1a5"};
  WidgetSnapshot snapshot;
  snapshot.schemaVersion = 1;
  snapshot.generatedAt = kGridNow * 1000;
  snapshot.timeZone = "Asia/Shanghai";
  snapshot.privacyState = "ready";
  snapshot.accountKey = std::string(64, 'a');
  snapshot.today = "2026-01-15";
  snapshot.validUntil = (kGridNow + 30 * 86400.0) * 1000;
  snapshot.weekStartDay = 1;
  snapshot.accentColor = "#11abac";
  const auto calendar = platform::foundation::Calendar::gregorian("Asia/Shanghai");
  for (int day = 1; day <= 31 + 31 + 28; ++day) {
    WidgetDay entry;
    entry.date = formatDateKey(calendar, *calendar.date(2025, 12, day));
    entry.lunarLabel = CalendarGridSample::lunarLabel((day + 10) % 30 + 1);
    for (int i = 0; i < tasksPerDay; ++i) {
      auto task = gridTask(entry.date + "-" + std::to_string(i), kTitles[i % 5], kColors[i % 5]);
      task.calendarTextColor = "#242424";
      entry.calendarTasks.push_back(std::move(task));
    }
    entry.calendarTotal = tasksPerDay;
    snapshot.days.push_back(std::move(entry));
  }
  return snapshot;
}

// A calendar palette whose ten colours all differ: "#000001" (surface) to
// "#00000a" (work-day badge fill), the grid line at half opacity.
inline WidgetCalendarPalette distinctPalette() {
  return {.surface = "#000001",
          .todaySurface = "#000002",
          .foreground = "#000003",
          .secondaryForeground = "#000004",
          .grid = "#00000580",
          .accent = "#000006",
          .holidayForeground = "#000007",
          .holidayBackground = "#000008",
          .workForeground = "#000009",
          .workBackground = "#00000a"};
}

// The snapshot's day of a date key; throws when it has none.
inline WidgetDay& gridDay(WidgetSnapshot& snapshot, const std::string& key) {
  for (auto& day : snapshot.days) {
    if (day.date == key) return day;
  }
  throw std::logic_error("no day " + key);
}

// A per-mode position of the fixture's view, written at kGridNow.
inline CalendarGridPosition gridViewPosition(CalendarGridMode mode, const std::string& anchor,
                                             std::optional<std::string> selectedDate) {
  CalendarGridPosition position;
  position.viewID = kGridView;
  position.mode = mode;
  position.accountKey = std::string(64, 'a');
  position.timeZone = "Asia/Shanghai";
  position.generationMonth = "2026-01";
  position.currentMonth = "2026-01";
  position.anchor = anchor;
  position.selectedDate = std::move(selectedDate);
  position.updatedAt = kGridNow * 1000 - 5000;
  return position;
}

// A ready, per-mode entry of the fixture's view at kGridNow (the device's
// zone must be Asia/Shanghai for it to be ready).
inline CalendarGridEntry gridViewEntry(CalendarGridMode mode, WidgetSnapshot snapshot,
                                       std::optional<CalendarGridPosition> position = std::nullopt,
                                       bool showAddButton = true) {
  CalendarGridEntry entry;
  entry.date = kGridNow;
  entry.snapshot = std::move(snapshot);
  entry.viewID = kGridView;
  entry.mode = mode;
  entry.position = std::move(position);
  entry.showAddButton = showAddButton;
  return entry;
}

}  // namespace plenda::testing
