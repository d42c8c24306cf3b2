// Renders the calendar grid widget as PNG files a person can open: each
// family in each mode it shows, in light, dark and monochrome, over a
// snapshot with rest-day and work-day badges, festival and lunar labels, a
// day with more tasks than fit and a selected day other than today; then
// the gallery preview, the grid in the host's calendar palette, redacted,
// and its state view:
//   grid_gallery <folder>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/widgetkit/widget_family.h"
#include "tests/gallery/gallery.h"
#include "tests/grid/grid_view_fixture.h"
#include "tests/support/container_fixture.h"
#include "tests/support/scoped_environment.h"
#include "widgets/grid/calendar_grid_sample.h"
#include "widgets/grid/calendar_month_widget.h"

namespace {

using platform::widgetkit::WidgetFamily;
using plenda::CalendarGridEntry;
using plenda::CalendarGridMode;
using namespace plenda::testing;

// A month of varied days: badges, festivals, full and overfull days, a
// completed task struck through, and a day the snapshot lacks.
plenda::WidgetSnapshot showcaseSnapshot() {
  auto snapshot = gridViewSnapshot();
  const char* const titles[] = {"整理本周计划", "产品设计讨论", "阅读与复盘",
                                "团队周会",     "健身",         "给妈妈打电话"};
  const char* const colors[] = {"#e6e4e6", "#edaa72", "#f6aba6", "#a6d8f6", "#c5e1a5", "#ffe082"};
  int n = 0;
  for (auto& day : snapshot.days) {
    const int count = (n++ * 7) % 5;
    for (int i = 0; i < count; ++i) {
      auto task =
          gridTask(day.date + "-" + std::to_string(i), titles[(n + i) % 6], colors[(n + i) % 6]);
      day.calendarTasks.push_back(std::move(task));
    }
    day.calendarTotal = count;
  }
  auto& busy = gridDay(snapshot, "2026-01-14");
  busy.calendarTotal = 7;
  busy.calendarTasks.clear();
  for (int i = 0; i < 5; ++i)
    busy.calendarTasks.push_back(gridTask("busy-" + std::to_string(i), titles[i], colors[i]));
  busy.calendarTasks[0].complete = true;
  busy.calendarTasks[0].calendarStrikethrough = true;
  gridDay(snapshot, "2026-01-16").calendarTotal = 4;  // tasks the host did not list
  gridDay(snapshot, "2026-01-16").calendarTasks.clear();
  gridDay(snapshot, "2026-01-01").festivalLabel = "元旦";
  gridDay(snapshot, "2026-01-01").holidayMarker = "休";
  gridDay(snapshot, "2026-01-26").festivalLabel = "腊八节";
  gridDay(snapshot, "2026-01-04").holidayMarker = "班";
  gridDay(snapshot, "2026-01-21").holidayMarker = "休";
  gridDay(snapshot, "2026-01-22").holidayMarker = "班";
  gridDay(snapshot, "2026-01-21").festivalLabel = "长长的节日名称";
  std::erase_if(snapshot.days,
                [](const plenda::WidgetDay& day) { return day.date == "2026-01-29"; });
  return snapshot;
}

// The shown period of each mode, with 2026-01-20 selected (today is the 15th).
CalendarGridEntry showcaseEntry(CalendarGridMode mode) {
  const char* anchor = mode == CalendarGridMode::month  ? "2026-01-01"
                       : mode == CalendarGridMode::week ? "2026-01-19"
                                                        : "2026-01-12";
  return gridViewEntry(mode, showcaseSnapshot(), gridViewPosition(mode, anchor, "2026-01-20"));
}

}  // namespace

int main(int argc, char** argv) {
  return plenda::gallery::run(argc, argv, "grid_gallery", [](const std::filesystem::path& folder) {
    // The snapshot's zone is the device's, and links need the host's scheme.
    ScopedEnvironment zone;
    zone.set("TZ", "Asia/Shanghai");
    const ScopedMainBundle bundle("group.app.plenda.desktop", "plenda");
    const auto widget = plenda::CalendarMonthWidget().body();
    int written = 0;
    const auto draw = [&](const CalendarGridEntry& entry, WidgetFamily family,
                          const plenda::gallery::Look& look, const std::string& name,
                          bool redacted = false) {
      auto environment = plenda::gallery::environmentOf(look, family);
      environment.redactsPrivacySensitive = redacted;
      plenda::gallery::drawWidget(widget.content(entry), environment,
                                  folder / plenda::gallery::pictureName(name, look, family));
      ++written;
    };

    // The medium size always shows one week.
    const std::pair<WidgetFamily, CalendarGridMode> shown[] = {
        {WidgetFamily::systemMedium, CalendarGridMode::week},
        {WidgetFamily::systemLarge, CalendarGridMode::month},
        {WidgetFamily::systemLarge, CalendarGridMode::week},
        {WidgetFamily::systemLarge, CalendarGridMode::fortnight},
        {WidgetFamily::systemExtraLarge, CalendarGridMode::month},
        {WidgetFamily::systemExtraLarge, CalendarGridMode::week},
        {WidgetFamily::systemExtraLarge, CalendarGridMode::fortnight}};
    for (const auto& [family, mode] : shown) {
      const auto entry = showcaseEntry(mode);
      for (const auto& look : plenda::gallery::kLooks)
        draw(entry, family, look, "grid-" + std::string(plenda::rawValue(mode)));
    }

    const auto& light = plenda::gallery::kLooks[0];
    for (const auto& look : plenda::gallery::kLooks) {
      draw(plenda::CalendarGridSample::entry(CalendarGridMode::month, true, kGridNow),
           WidgetFamily::systemLarge, look, "grid-preview");
    }
    draw(plenda::CalendarGridSample::entry(CalendarGridMode::week, true, kGridNow),
         WidgetFamily::systemMedium, light, "grid-preview");

    auto palette = showcaseEntry(CalendarGridMode::month);
    palette.snapshot->calendarPalette = plenda::WidgetCalendarPalette{
        .surface = "#fffaf3",
        .todaySurface = "#fdebd3",
        .foreground = "#3b2f2f",
        .secondaryForeground = "#8d7b68",
        .grid = "#e0d5c5aa",
        .accent = "#d9480f",
        .holidayForeground = "#ffffff",
        .holidayBackground = "#e94f37",
        .workForeground = "#ffffff",
        .workBackground = "#616161",
    };
    draw(palette, WidgetFamily::systemLarge, light, "grid-month-palette");
    draw(showcaseEntry(CalendarGridMode::month), WidgetFamily::systemLarge, light,
         "grid-month-redacted", true);

    auto expired = showcaseEntry(CalendarGridMode::week);
    expired.date = expired.snapshot->validUntil / 1000;
    for (const auto& look : plenda::gallery::kLooks)
      draw(expired, WidgetFamily::systemMedium, look, "grid-expired");
    return written;
  });
}
