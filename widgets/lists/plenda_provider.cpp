/*
 * Builds the sample entry for previews and works out when the coming days start. The sample is put
 * together from the inside out: tasks go into one day, the day into a snapshot and the snapshot
 * into an entry, with one `now` and one device zone behind its dates. Nothing is kept between
 * calls.
 */
#include "widgets/lists/plenda_provider.h"

#include "platform/foundation/time_zone.h"

namespace plenda {
namespace {

WidgetTask previewTask(const char* id, const char* title, bool complete, const char* color) {
  WidgetTask task;
  task.id = id;
  task.title = title;
  task.complete = complete;
  task.color = color;
  return task;
}

}  // namespace

PlendaEntry PlendaProvider::previewEntry(double now) {
  const auto zone = platform::foundation::deviceTimeZoneIdentifier();
  const auto today = formatDateKey(platform::foundation::Calendar::gregorian(zone), now);

  WidgetDay day;
  day.date = today;
  // These counts are written by hand, not derived: the three tasks below, one of them complete,
  // give 3 and 1. Changing the tasks means changing the counts too.
  day.dayPlendaTotal = 3;
  day.dayPlendaCompleted = 1;
  day.dayPlendaVisibleTotal = 3;
  day.calendarTotal = 3;
  day.calendarCompleted = 1;
  day.dayPlendaTasks = {
      previewTask("preview-1", "整理今天的计划", false, "#11abac"),
      previewTask("preview-2", "留一点时间给自己", false, "#8b68cc"),
      previewTask("preview-3", "完成一件重要的小事", true, "#11abac"),
  };
  day.calendarTasks = day.dayPlendaTasks;

  WidgetSnapshot snapshot;
  snapshot.schemaVersion = 1;
  // Snapshot times are in milliseconds, `now` is in seconds: a `now` of 1000 gives 1000000 here
  // and 87400000 for validUntil, 86400 seconds later.
  snapshot.generatedAt = now * 1000.0;
  snapshot.timeZone = zone;
  snapshot.privacyState = "ready";
  snapshot.accountKey = "preview";
  snapshot.today = today;
  snapshot.validUntil = (now + 86400.0) * 1000.0;
  snapshot.weekStartDay = 1;
  snapshot.accentColor = "#11abac";
  snapshot.days = {std::move(day)};

  PlendaEntry entry;
  entry.date = now;
  entry.snapshot = shareSnapshot(std::move(snapshot));
  entry.preview = true;
  entry.selectedListId = std::string(kDayPlendaListID);
  entry.showExpired = true;
  entry.showAddButton = true;
  return entry;
}

std::vector<double> comingDayStarts(const platform::foundation::Calendar& calendar, double now, int count) {
  std::vector<double> starts;
  const auto today = calendar.startOfDay(now);
  if (!today) return starts;
  // Counting from 1 leaves today out, and a count of 0 or less gives an empty list.
  for (int i = 1; i <= count; ++i) {
    // Adding days keeps the wall time of today's start, which is not
    // midnight when today's midnight was skipped; the start of the day
    // reached is the day's own first instant either way.
    const auto later = calendar.dateByAdding(platform::foundation::CalendarUnit::day, i, *today);
    const auto start = later ? calendar.startOfDay(*later) : std::nullopt;
    // A day whose start cannot be found is left out, so the list can be shorter than `count`.
    if (start) starts.push_back(*start);
  }
  return starts;
}

}  // namespace plenda
