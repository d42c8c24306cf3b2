// Renders the two list widgets from the example snapshot in every family
// they offer, light, dark and monochrome, and a long list (more rows than
// fit, a completed row hidden, overdue and undated dates), as PNG files a
// person can open:
//   list_gallery <folder>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/widgetkit/widget_family.h"
#include "tests/gallery/gallery.h"
#include "widgets/core/snapshot_decoder.h"
#include "widgets/lists/plenda_widget_view.h"

namespace {

using platform::widgetkit::WidgetFamily;

plenda::WidgetSnapshot exampleSnapshot() {
  std::ifstream in(PLENDA_EXAMPLE_SNAPSHOT, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto snapshot = plenda::decodeWidgetSnapshot(bytes);
  if (!snapshot || !snapshot->lists) {
    throw std::runtime_error(PLENDA_EXAMPLE_SNAPSHOT " is no snapshot with lists");
  }
  return *snapshot;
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
// to-do, one whose title mixes emoji, Thai and Devanagari, an undated one,
// a completed one that hides, a completed one cut by width, titles cut at a
// line break (U+0085, a vertical tab and a form feed among them) or
// starting with line breaks, titles in scripts that only the fonts
// fontconfig finds for them draw (Cherokee, Tifinagh, Canadian syllabics,
// N'Ko; Adlam, Syriac, Ol Chiki, Javanese), and more after them. Without
// the example's (light) palettes, so that dark shows the defaults.
plenda::WidgetSnapshot withLongList(plenda::WidgetSnapshot snapshot) {
  snapshot.calendarPalette.reset();
  snapshot.listPalette.reset();
  std::vector<plenda::WidgetTask> tasks{
      task("long-1", "逾期的报销单", "2026-01-12"),
      task("long-scripts", "🎉 妈妈生日 ✅👍🏽 สวัสดี नमस्ते",
           "2026-01-15"),
      task("long-2", "Renew the passport", std::nullopt),
      task("long-3", "已完成并隐藏的待办", "2026-01-15", true),
      task("long-4", "A title far too long to fit on one row of the widget", "2026-01-16"),
      task("long-5", "明天的会议", "2026-01-16"),
      task("long-6", "Next year's plan", "2027-01-02"),
      task("long-struck", "Strike jumping gypsy quays by the foggy bay at dawn", "2026-01-16",
           true),
      task("long-lines", "Line one\nLine two", "2026-01-16"),
      task("long-next-line", "Next line\u0085after it", "2026-01-16"),
      task("long-leading", "\n\nAfter two line breaks\nand more", "2026-01-16"),
      task("long-vertical-tab", "Vertical tab\vafter it", "2026-01-16"),
      task("long-form-feed", "Form feed\fafter it", "2026-01-16"),
      task("long-installed-scripts", "ᏣᎳᎩ ⵜⴰⵎⴰⵣⵉⵖⵜ ᐃᓄᒃᑎᑐᑦ ߒߞߏ", "2026-01-16"),
      task("long-more-scripts",
           "𞤀𞤣𞤤𞤢𞤥 ܣܘܪܝܝܐ ᱚᱞ ᱪᱤᱠᱤ ꦧꦱꦗꦮ", "2026-01-16"),
  };
  tasks[3].hideWhenCompleted = true;
  // As many to-dos as before the four rows above, so that the counts of
  // those left out stay as they were.
  for (int i = 7; i <= 20; ++i) {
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
  entry.snapshot = plenda::shareSnapshot(snapshot);
  entry.selectedListId = list;
  entry.showExpired = true;
  entry.showAddButton = true;
  entry.calendarViewID = "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab";
  return entry;
}

}  // namespace

int main(int argc, char** argv) {
  return plenda::gallery::run(argc, argv, "list_gallery", [](const std::filesystem::path& folder) {
    plenda::gallery::useExtensionSettings();  // links, the remaining count among them
    const auto example = exampleSnapshot();
    struct Picture {
      const char* name;
      plenda::PlendaEntry entry;
      bool calendar;
      std::vector<WidgetFamily> families;
    };
    const std::vector<WidgetFamily> all(std::begin(plenda::gallery::kFamilies),
                                        std::end(plenda::gallery::kFamilies));
    const Picture pictures[] = {
        {"list-day", entryOf(example, "day-plenda"), false, all},
        {"list-long", entryOf(withLongList(example), "recent"), false, all},
        {"list-overview",
         entryOf(example, "day-plenda"),
         true,
         {WidgetFamily::systemMedium, WidgetFamily::systemLarge}},
    };
    int written = 0;
    for (const auto& picture : pictures) {
      const plenda::PlendaWidgetView view{picture.entry, picture.calendar};
      for (const auto& look : plenda::gallery::kLooks) {
        for (const auto family : picture.families) {
          auto environment = plenda::gallery::environmentOf(look, family);
          environment.locale = "zh_CN";
          environment.displayDate = picture.entry.date;
          plenda::gallery::drawWidget(
              view.body(), environment,
              folder / plenda::gallery::pictureName(picture.name, look, family));
          ++written;
        }
      }
    }
    return written;
  });
}
