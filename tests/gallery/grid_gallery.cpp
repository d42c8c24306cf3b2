// Renders the calendar grid widget as PNG files a person can open: each
// family in each mode it shows, in light, dark and monochrome, over a
// snapshot with rest-day and work-day badges, festival and lunar labels, a
// day with more tasks than fit and a selected day other than today; then
// the gallery preview, the grid in the host's calendar palette, redacted,
// and its state view:
//   grid_gallery <folder>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/render/widget_renderer.h"
#include "platform/widgetkit/widget_family.h"
#include "tests/grid/grid_view_fixture.h"
#include "tests/support/scoped_environment.h"
#include "widgets/grid/calendar_grid_sample.h"
#include "widgets/grid/calendar_grid_widget_view.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;
using platform::widgetkit::WidgetRenderingMode;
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

struct Look {
  const char* name;
  ui::ColorScheme scheme;
  WidgetRenderingMode mode;
};
constexpr Look kLooks[] = {{"light", ui::ColorScheme::light, WidgetRenderingMode::fullColor},
                           {"dark", ui::ColorScheme::dark, WidgetRenderingMode::fullColor},
                           {"monochrome", ui::ColorScheme::dark, WidgetRenderingMode::vibrant}};

class Gallery {
 public:
  explicit Gallery(std::filesystem::path folder) : folder_(std::move(folder)) {}

  void draw(const CalendarGridEntry& entry, WidgetFamily family, const Look& look,
            const std::string& name, bool redacted = false) {
    ui::EnvironmentValues environment;
    environment.colorScheme = look.scheme;
    environment.widgetRenderingMode = look.mode;
    environment.widgetFamily = family;
    environment.redactsPrivacySensitive = redacted;
    const auto size = platform::widgetkit::familySize(family);
    ui::renderWidget(plenda::CalendarGridWidgetView{entry}.body(), {size.width, size.height},
                     environment, (folder_ / ("grid-" + name + ".png")).string());
    ++written_;
  }
  int written() const { return written_; }

 private:
  std::filesystem::path folder_;
  int written_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: grid_gallery <folder>\n");
    return 64;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  // The snapshot's zone is the device's, and links need the host's scheme.
  ScopedEnvironment zone;
  zone.set("TZ", "Asia/Shanghai");
  const ScopedMainBundle bundle("group.app.plenda.desktop", "plenda");

  struct Shown {
    WidgetFamily family;
    CalendarGridMode mode;
  };
  // The medium size always shows one week.
  const Shown shown[] = {{WidgetFamily::systemMedium, CalendarGridMode::week},
                         {WidgetFamily::systemLarge, CalendarGridMode::month},
                         {WidgetFamily::systemLarge, CalendarGridMode::week},
                         {WidgetFamily::systemLarge, CalendarGridMode::fortnight},
                         {WidgetFamily::systemExtraLarge, CalendarGridMode::month},
                         {WidgetFamily::systemExtraLarge, CalendarGridMode::week},
                         {WidgetFamily::systemExtraLarge, CalendarGridMode::fortnight}};

  Gallery gallery(folder);
  try {
    for (const auto& [family, mode] : shown) {
      const auto entry = showcaseEntry(mode);
      for (const auto& look : kLooks) {
        gallery.draw(entry, family, look,
                     std::string(platform::widgetkit::familyName(family)) + "-" +
                         std::string(plenda::rawValue(mode)) + "-" + look.name);
      }
    }
    for (const auto& look : kLooks) {
      gallery.draw(plenda::CalendarGridSample::entry(CalendarGridMode::month, true, kGridNow),
                   WidgetFamily::systemLarge, look, std::string("preview-large-") + look.name);
    }
    gallery.draw(plenda::CalendarGridSample::entry(CalendarGridMode::week, true, kGridNow),
                 WidgetFamily::systemMedium, kLooks[0], "preview-medium-light");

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
    gallery.draw(palette, WidgetFamily::systemLarge, kLooks[0], "large-month-palette");
    gallery.draw(showcaseEntry(CalendarGridMode::month), WidgetFamily::systemLarge, kLooks[0],
                 "large-month-light-redacted", true);

    auto expired = showcaseEntry(CalendarGridMode::week);
    expired.date = expired.snapshot->validUntil / 1000;
    for (const auto& look : kLooks) {
      gallery.draw(expired, WidgetFamily::systemMedium, look,
                   std::string("expired-medium-") + look.name);
    }
  } catch (const ui::RenderError& error) {
    std::fprintf(stderr, "grid_gallery: %s\n", error.what());
    return 1;
  }
  std::printf("%d pictures in %s\n", gallery.written(), folder.c_str());
  return 0;
}
