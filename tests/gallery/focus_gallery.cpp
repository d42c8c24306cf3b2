// Renders the focus timer widget as the extension draws it, for each of its
// faces (idle, focus and rest running, phase ended, and the states that keep
// the timer from being used), in every family, light, dark and monochrome,
// as PNG files a person can open:
//   focus_gallery <folder>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/ui/render/widget_renderer.h"
#include "platform/ui/widget_layout.h"
#include "platform/widgetkit/widget_family.h"
#include "widgets/focus/tomato_focus_provider.h"
#include "widgets/focus/tomato_focus_widget.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;
using platform::widgetkit::WidgetRenderingMode;
using plenda::PlendaEntry;

// 2026-01-15 12:00 in the device's zone.
constexpr double kNow = 1768449600.0;

// A ready snapshot of the device's day with an idle timer of 25:00 and an
// action token, changed by `change`; or no snapshot at all.
PlendaEntry entry(const std::function<void(plenda::WidgetSnapshot&)>& change) {
  PlendaEntry shown = plenda::TomatoFocusProvider::sampleEntry(kNow);
  shown.preview = false;
  shown.snapshot->accountKey = std::string(64, 'a');
  shown.snapshot->tomato->actionToken = "tomato-7";
  if (change) change(*shown.snapshot);
  return shown;
}

void running(plenda::WidgetSnapshot& snapshot, const char* status, std::int64_t length,
             double endsIn) {
  snapshot.tomato->status = status;
  snapshot.tomato->durationSeconds = length;
  snapshot.tomato->endsAt = (kNow + endsIn) * 1000.0;
}

struct Face {
  const char* name;
  PlendaEntry entry;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: focus_gallery <folder>\n");
    return 64;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  // Links need the URL scheme that the extension's bundle would give.
  platform::foundation::Bundle::setMainOverride(platform::foundation::Bundle(
      "/nonexistent/Plenda.app/Contents/PlugIns/PlendaWidgets.appex",
      {{"PlendaWidgetAppGroup", "group.app.plenda.desktop"}, {"PlendaWidgetURLScheme", "plenda"}}));

  PlendaEntry unavailable = entry(nullptr);
  unavailable.snapshot.reset();
  const Face faces[] = {
      {"idle", entry(nullptr)},
      {"focus", entry([](auto& s) { running(s, "startTomatoTime", 1500, 1000); })},
      {"rest", entry([](auto& s) { running(s, "startRestTime", 300, 245); })},
      {"ended", entry([](auto& s) { running(s, "startTomatoTime", 1500, -1); })},
      {"unavailable", unavailable},
      {"locked", entry([](auto& s) { s.privacyState = "locked"; })},
      {"signedOut", entry([](auto& s) { s.privacyState = "signedOut"; })},
      {"expired", entry([](auto& s) { s.validUntil = kNow * 1000.0; })},
  };
  struct Look {
    const char* name;
    ui::ColorScheme scheme;
    WidgetRenderingMode mode;
  };
  const Look looks[] = {{"light", ui::ColorScheme::light, WidgetRenderingMode::fullColor},
                        {"dark", ui::ColorScheme::dark, WidgetRenderingMode::fullColor},
                        {"monochrome", ui::ColorScheme::dark, WidgetRenderingMode::vibrant}};
  const WidgetFamily families[] = {WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                   WidgetFamily::systemLarge};
  const auto widget = plenda::TomatoFocusWidget().body();

  int written = 0;
  try {
    for (const auto& face : faces) {
      for (const auto& look : looks) {
        for (const auto family : families) {
          ui::EnvironmentValues environment;
          environment.colorScheme = look.scheme;
          environment.widgetRenderingMode = look.mode;
          environment.widgetFamily = family;
          environment.displayDate = face.entry.date;
          const auto size = platform::widgetkit::familySize(family);
          const std::string name = std::string("focus-") + face.name + "-" + look.name + "-" +
                                   std::string(platform::widgetkit::familyName(family)) + ".png";
          ui::renderWidget(widget.content(face.entry), {size.width, size.height}, environment,
                           (folder / name).string(), ui::kDefaultContentMargins);
          ++written;
        }
      }
    }
  } catch (const ui::RenderError& error) {
    std::fprintf(stderr, "focus_gallery: %s\n", error.what());
    return 1;
  }
  std::printf("%d pictures in %s\n", written, folder.c_str());
  return 0;
}
