// Renders the state view for every content state in light, dark and
// monochrome at each list widget size, as PNG files a person can open:
//   privacy_gallery <folder>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/ui/geometry_reader.h"
#include "platform/ui/render/widget_renderer.h"
#include "platform/widgetkit/widget_family.h"
#include "widgets/core/privacy_view.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;
using platform::widgetkit::WidgetRenderingMode;

constexpr plenda::ContentState kStates[] = {
    plenda::ContentState::ready,       plenda::ContentState::locked,         plenda::ContentState::signedOut,
    plenda::ContentState::unavailable, plenda::ContentState::expired,        plenda::ContentState::needsSelection,
    plenda::ContentState::loadingList, plenda::ContentState::needsCalendarView,
};

// The state view as the list widgets frame it: their margins, default
// foreground, background and privacy marking.
ui::View framed(const plenda::PrivacyView& view) {
  return ui::EnvironmentReader([view](const ui::EnvironmentValues& environment) {
    const auto colors = view.colors(environment);
    return view.body()
        .padding(ui::EdgeInsets{6, 8, 6, 8})
        .foregroundStyle(colors.foreground())
        .containerBackground(colors.surface())
        .privacySensitive();
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: privacy_gallery <folder>\n");
    return 64;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);

  struct Look {
    const char* name;
    ui::ColorScheme scheme;
    WidgetRenderingMode mode;
  };
  const Look looks[] = {{"light", ui::ColorScheme::light, WidgetRenderingMode::fullColor},
                        {"dark", ui::ColorScheme::dark, WidgetRenderingMode::fullColor},
                        {"monochrome", ui::ColorScheme::dark, WidgetRenderingMode::vibrant}};
  const WidgetFamily families[] = {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge};

  int written = 0;
  try {
    for (const auto state : kStates) {
      plenda::PlendaEntry entry;
      entry.selectedListId = "day-plenda";
      const bool calendar = state == plenda::ContentState::needsCalendarView;
      const plenda::PrivacyView view{entry, calendar, state, calendar ? "事件 + 日历" : ""};
      for (const auto& look : looks) {
        for (const auto family : families) {
          ui::EnvironmentValues environment;
          environment.colorScheme = look.scheme;
          environment.widgetRenderingMode = look.mode;
          environment.widgetFamily = family;
          const auto size = platform::widgetkit::familySize(family);
          const std::string name = "privacy-" + std::string(plenda::contentStateName(state)) + "-" + look.name + "-" +
                                   std::string(platform::widgetkit::familyName(family)) + ".png";
          ui::renderWidget(framed(view), {size.width, size.height}, environment, (folder / name).string());
          ++written;
        }
      }
    }
  } catch (const ui::RenderError& error) {
    std::fprintf(stderr, "privacy_gallery: %s\n", error.what());
    return 1;
  }
  std::printf("%d pictures in %s\n", written, folder.c_str());
  return 0;
}
