// Renders the two list widgets from the example snapshot in every family
// they offer, light, dark and monochrome, and a long list (more rows than
// fit, a completed row hidden, overdue and undated dates), as PNG files a
// person can open:
//   list_gallery <example snapshot> <folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/ui/render/widget_renderer.h"
#include "platform/widgetkit/widget_family.h"
#include "widgets/core/snapshot_decoder.h"
#include "widgets/lists/plenda_widget_view.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;
using platform::widgetkit::WidgetRenderingMode;

std::optional<plenda::WidgetSnapshot> readSnapshot(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return plenda::decodeWidgetSnapshot(bytes);
}

plenda::WidgetTask task(const std::string& id, const std::string& title,
                        std::optional<std::string> date, bool complete = false) {
  plenda::WidgetTask made;
  made.id = id;
  made.title = title;
  made.complete = complete;
  made.color = "#4a90e2";
  made.date = std::move(date);
  made.actionToken = "act-" + id;
  return made;
}

// The example's "recent" list grown past any widget's height: an overdue
// and an undated to-do, a completed one that hides, and more after them.
// Without the example's (light) palettes, so that dark shows the defaults.
plenda::WidgetSnapshot withLongList(plenda::WidgetSnapshot snapshot) {
  snapshot.calendarPalette.reset();
  snapshot.listPalette.reset();
  std::vector<plenda::WidgetTask> tasks{
      task("long-1", "逾期的报销单", "2026-01-12"),
      task("long-2", "Renew the passport", std::nullopt),
      task("long-3", "已完成并隐藏的待办", "2026-01-15", true),
      task("long-4", "A title far too long to fit on one row of the widget", "2026-01-16"),
      task("long-5", "明天的会议", "2026-01-16"),
      task("long-6", "Next year's plan", "2027-01-02"),
  };
  tasks[2].hideWhenCompleted = true;
  for (int i = 7; i <= 24; ++i) {
    tasks.push_back(
        task("long-" + std::to_string(i), "待办事项 " + std::to_string(i), "2026-01-20"));
  }
  for (auto& list : *snapshot.lists) {
    if (list.id != "recent") continue;
    list.title = "最近待办";
    list.tasks = tasks;
    list.total = static_cast<std::int64_t>(tasks.size());
    list.visibleTotal = list.total;
  }
  return snapshot;
}

plenda::PlendaEntry entryOf(const plenda::WidgetSnapshot& snapshot, const std::string& list) {
  plenda::PlendaEntry entry;
  entry.date = snapshot.generatedAt / 1000.0;
  entry.snapshot = snapshot;
  entry.selectedListId = list;
  entry.showExpired = true;
  entry.showAddButton = true;
  entry.calendarViewID = "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab";
  return entry;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: list_gallery <example snapshot> <folder>\n");
    return 64;
  }
  const auto example = readSnapshot(argv[1]);
  if (!example || !example->lists) {
    std::fprintf(stderr, "list_gallery: %s is no snapshot with lists\n", argv[1]);
    return 1;
  }
  const std::filesystem::path folder = argv[2];
  std::filesystem::create_directories(folder);
  // The links are drawn only with a URL scheme (the remaining count is one).
  platform::foundation::Bundle::setMainOverride(platform::foundation::Bundle(
      "/gallery/Plenda.app/Contents/PlugIns/PlendaWidgets.appex",
      {{"PlendaWidgetAppGroup", "group.app.plenda.desktop"}, {"PlendaWidgetURLScheme", "plenda"}}));

  struct Look {
    const char* name;
    ui::ColorScheme scheme;
    WidgetRenderingMode mode;
  };
  const Look looks[] = {{"light", ui::ColorScheme::light, WidgetRenderingMode::fullColor},
                        {"dark", ui::ColorScheme::dark, WidgetRenderingMode::fullColor},
                        {"monochrome", ui::ColorScheme::dark, WidgetRenderingMode::vibrant}};
  struct Picture {
    const char* name;
    plenda::PlendaEntry entry;
    bool calendar;
    std::vector<WidgetFamily> families;
  };
  const std::vector<WidgetFamily> all{WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                      WidgetFamily::systemLarge};
  const Picture pictures[] = {
      {"day", entryOf(*example, "day-plenda"), false, all},
      {"long", entryOf(withLongList(*example), "recent"), false, all},
      {"overview",
       entryOf(*example, "day-plenda"),
       true,
       {WidgetFamily::systemMedium, WidgetFamily::systemLarge}},
  };

  int written = 0;
  try {
    for (const auto& picture : pictures) {
      const plenda::PlendaWidgetView view{picture.entry, picture.calendar};
      for (const auto& look : looks) {
        for (const auto family : picture.families) {
          ui::EnvironmentValues environment;
          environment.colorScheme = look.scheme;
          environment.widgetRenderingMode = look.mode;
          environment.widgetFamily = family;
          environment.locale = "zh_CN";
          environment.displayDate = picture.entry.date;
          const auto size = platform::widgetkit::familySize(family);
          const std::string name = std::string("list-") + picture.name + "-" + look.name + "-" +
                                   std::string(platform::widgetkit::familyName(family)) + ".png";
          ui::renderWidget(view.body(), {size.width, size.height}, environment,
                           (folder / name).string());
          ++written;
        }
      }
    }
  } catch (const ui::RenderError& error) {
    std::fprintf(stderr, "list_gallery: %s\n", error.what());
    return 1;
  }
  std::printf("%d pictures in %s\n", written, folder.c_str());
  return 0;
}
