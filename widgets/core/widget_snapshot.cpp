/*
 * Answers questions about a decoded snapshot: the running phase, the day an instant falls on, and
 * whether an action token occurs in it. Days are found by text, through a date key made in the
 * snapshot's own calendar.
 */
#include "widgets/core/widget_snapshot.h"

#include <cmath>
#include <cstdio>

namespace plenda {

std::optional<DateInterval> WidgetTomatoSnapshot::interval() const {
  if (status == "default") return std::nullopt;
  if (durationSeconds <= 0) return std::nullopt;
  if (!endsAt || !std::isfinite(*endsAt)) return std::nullopt;
  // endsAt is in milliseconds, the duration in seconds. With endsAt 1500000 and a duration of 300,
  // the phase runs from 1200 to 1500.
  const double end = *endsAt / 1000.0;
  return DateInterval{end - static_cast<double>(durationSeconds), end};
}

platform::foundation::Calendar WidgetSnapshot::calendar() const {
  auto result = platform::foundation::Calendar::gregorian(timeZone);
  // The calendar counts weekdays from Sunday = 1, so Monday is 2.
  result.setFirstWeekday(weekStartDay == 1 ? 2 : 1);
  return result;
}

std::string formatDateKey(const platform::foundation::Calendar& calendar, double instant) {
  const auto parts = calendar.components(instant).value_or(platform::foundation::DateComponents{});
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
  return buffer;
}

SharedSnapshot shareSnapshot(WidgetSnapshot snapshot) {
  return std::make_shared<const WidgetSnapshot>(std::move(snapshot));
}

SharedSnapshot shareSnapshot(std::optional<WidgetSnapshot> snapshot) {
  // The dereferenced value picks the overload above, so this does not call itself.
  return snapshot ? shareSnapshot(std::move(*snapshot)) : nullptr;
}

std::string WidgetSnapshot::dateKey(double instant) const { return formatDateKey(calendar(), instant); }

std::optional<WidgetDay> WidgetSnapshot::day(double instant) const {
  const auto key = dateKey(instant);
  for (const auto& candidate : days) {
    if (candidate.date == key) return candidate;
  }
  return std::nullopt;
}

bool WidgetSnapshot::containsActionToken(std::string_view token) const {
  // Without this, an empty token would match a task whose decoded token is "".
  if (token.empty()) return false;
  const auto carries = [token](const std::vector<WidgetTask>& tasks) {
    for (const auto& task : tasks) {
      if (task.actionToken && *task.actionToken == token) return true;
    }
    return false;
  };
  for (const auto& entry : days) {
    if (carries(entry.dayPlendaTasks) || carries(entry.calendarTasks)) return true;
  }
  if (lists) {
    for (const auto& list : *lists) {
      if (carries(list.tasks)) return true;
      // The variant has its own task list, so a token may occur only there.
      if (list.withoutExpired && carries(list.withoutExpired->tasks)) return true;
    }
  }
  return false;
}

}  // namespace plenda
