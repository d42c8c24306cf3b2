/*
 * Builds a complete calendar entry from constants and the clock. The entry method walks three
 * months of the device's Gregorian calendar one day at a time, and for each day asks the Chinese
 * calendar for a lunar day number and sampleDay for a filled day record. The finished snapshot
 * then gets its metadata and moves into a shared snapshot inside the entry. Apart from the time
 * zone and the caller's mode, button flag and time, nothing varies, so the same input gives the
 * same entry.
 */
#include "widgets/grid/calendar_grid_sample.h"

#include <array>
#include <string>
#include <vector>

#include "platform/foundation/calendar.h"
#include "platform/foundation/time_zone.h"

namespace plenda {
namespace {

using platform::foundation::Calendar;
using platform::foundation::CalendarUnit;

constexpr double kValiditySeconds = 691200;  // eight days

struct SampleTask {
  const char* title;
  const char* color;
};
// The order matters: sampleDay takes tasks from the front and marks index 2 as complete. It asks
// for at most three, so the array must not get shorter than that.
constexpr std::array<SampleTask, 3> kTasks{{
    {"整理本周计划", "#e6e4e6"},
    {"产品设计讨论", "#edaa72"},
    {"阅读与复盘", "#f6aba6"},
}};

constexpr std::array<const char*, 9> kDigits{"一", "二", "三", "四", "五", "六", "七", "八", "九"};

// The remainder by 4 spreads zero to three tasks over the month: the 7th gets three, the 8th none
// and the 9th one. The key goes into each task id together with the index, which keeps ids
// distinct across the days.
WidgetDay sampleDay(const std::string& key, int dayOfMonth, std::optional<std::string> lunarLabel) {
  const int count = dayOfMonth % 4;
  WidgetDay day;
  day.date = key;
  for (int i = 0; i < count; ++i) {
    const auto& sample = kTasks[static_cast<std::size_t>(i)];
    WidgetTask task;
    task.id = "grid-preview-" + key + "-" + std::to_string(i);
    task.title = sample.title;
    task.complete = i == 2;
    task.color = sample.color;
    task.date = key;
    task.calendarBackgroundColor = sample.color;
    task.calendarTextColor = "#242424";
    task.calendarStrikethrough = i == 2;
    day.calendarTasks.push_back(std::move(task));
  }
  day.dayPlendaTotal = count;
  day.dayPlendaCompleted = 0;
  day.dayPlendaVisibleTotal = count;
  day.dayPlendaTasks = day.calendarTasks;
  day.calendarTotal = count;
  // The third task is the one marked complete above, so a day has a completed task just when it
  // has all three.
  day.calendarCompleted = count == 3 ? 1 : 0;
  day.lunarLabel = std::move(lunarLabel);
  return day;
}

}  // namespace

std::optional<std::string> CalendarGridSample::lunarLabel(int lunarDay) {
  // The table starts at 0 for the digit one, so n must be 1 to 9. That is why 10, 20 and 30 have
  // branches of their own: subtracting the tens would leave 0 or 10. Day 21 gives digit(1) and so
  // "廿一".
  const auto digit = [](int n) { return std::string(kDigits[static_cast<std::size_t>(n - 1)]); };
  if (lunarDay >= 1 && lunarDay <= 9) return "初" + digit(lunarDay);
  if (lunarDay == 10) return "初十";
  if (lunarDay >= 11 && lunarDay <= 19) return "十" + digit(lunarDay - 10);
  if (lunarDay == 20) return "二十";
  if (lunarDay >= 21 && lunarDay <= 29) return "廿" + digit(lunarDay - 20);
  if (lunarDay == 30) return "三十";
  return std::nullopt;
}

CalendarGridEntry CalendarGridSample::entry(CalendarGridMode mode, bool showAddButton, double now) {
  const auto zone = platform::foundation::deviceTimeZoneIdentifier();
  const auto gregorian = Calendar::gregorian(zone);
  const Calendar chinese(Calendar::Identifier::chinese, zone);

  double monthStart = now;
  if (const auto parts = gregorian.components(now)) {
    monthStart = gregorian.date(parts->year, parts->month, 1).value_or(now);
  }
  const double rangeStart =
      gregorian.dateByAdding(CalendarUnit::month, -1, monthStart).value_or(monthStart);
  // The end is exclusive. With now in mid-March the range runs from 1 February up to, but not
  // including, 1 May.
  const double rangeEnd =
      gregorian.dateByAdding(CalendarUnit::month, 2, monthStart).value_or(monthStart);

  WidgetSnapshot snapshot;
  // Days are walked by their starts, so a day whose midnight the zone skips
  // does not shift the days after it.
  std::optional<double> day = gregorian.startOfDay(rangeStart);
  while (day && *day < rangeEnd) {
    const auto parts = gregorian.components(*day);
    if (!parts) break;
    const auto lunar = chinese.components(*day);
    snapshot.days.push_back(sampleDay(formatDateKey(gregorian, *day), parts->day,
                                      lunar ? lunarLabel(lunar->day) : std::nullopt));
    const auto next = gregorian.dateByAdding(CalendarUnit::day, 1, *day);
    day = next ? gregorian.startOfDay(*next) : std::nullopt;
  }
  snapshot.schemaVersion = 1;
  // Snapshot times are in milliseconds, while now and the entry's own date are in seconds.
  snapshot.generatedAt = now * 1000.0;
  snapshot.timeZone = zone;
  snapshot.privacyState = "ready";
  snapshot.accountKey = std::string(64, 'a');
  snapshot.today = formatDateKey(gregorian, now);
  snapshot.validUntil = (now + kValiditySeconds) * 1000.0;
  snapshot.weekStartDay = 1;
  snapshot.accentColor = "#11abac";

  CalendarGridEntry entry;
  entry.date = now;
  // The snapshot is moved from here, so all of its fields have to be set before this line.
  entry.snapshot = shareSnapshot(std::move(snapshot));
  entry.preview = true;
  entry.mode = mode;
  entry.unified = false;
  entry.unifiedFamily = platform::widgetkit::WidgetFamily::systemLarge;
  entry.showAddButton = showAddButton;
  return entry;
}

}  // namespace plenda
