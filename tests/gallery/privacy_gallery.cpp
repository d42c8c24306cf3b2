// Renders the state view for every content state in light, dark and
// monochrome at each list widget size (and redacted, as the host hides
// private content), and a sheet of the named symbols, as PNG files a person
// can open:
//   privacy_gallery <folder>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/ui/geometry_reader.h"
#include "platform/ui/image.h"
#include "platform/ui/render/widget_renderer.h"
#include "platform/ui/shape.h"
#include "platform/ui/spacer.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "platform/widgetkit/widget_family.h"
#include "widgets/core/privacy_view.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;
using platform::widgetkit::WidgetRenderingMode;

constexpr plenda::ContentState kStates[] = {
    plenda::ContentState::ready,       plenda::ContentState::locked,
    plenda::ContentState::signedOut,   plenda::ContentState::unavailable,
    plenda::ContentState::expired,     plenda::ContentState::needsSelection,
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

constexpr const char* kSymbols[] = {"checklist",
                                    "lock.fill",
                                    "calendar",
                                    "plus.circle.fill",
                                    "checkmark.circle",
                                    "sun.max",
                                    "chevron.left",
                                    "chevron.right",
                                    "plus",
                                    "timer",
                                    "play.fill",
                                    "stop.fill",
                                    "arrow.up.forward.app"};

// Every symbol at two sizes with its name, and a plus cut out of a disc.
ui::View symbolSheet() {
  return ui::EnvironmentReader([](const ui::EnvironmentValues& environment) {
    const bool dark = environment.colorScheme == ui::ColorScheme::dark;
    const bool monochrome = environment.isMonochrome();
    const ui::Color accent = monochrome ? ui::Color::primary()
                                        : ui::Color::sRGB(0x11 / 255.0, 0xab / 255.0, 0xac / 255.0);
    std::vector<ui::View> rows;
    for (const char* name : kSymbols) {
      rows.push_back(
          ui::HStack(ui::VerticalAlignment::center, 10,
                     {ui::Image(name)
                          .font(ui::Font::system(ui::TextStyle::title2))
                          .frame(ui::FixedFrame{.width = 26}),
                      ui::Image(name).font(ui::Font::system(11)).frame(ui::FixedFrame{.width = 16}),
                      ui::Text(name).font(ui::Font::system(11)), ui::Spacer()}));
    }
    const ui::View cutOut = ui::ZStack({ui::Circle().fill(accent),
                                        ui::Image("plus")
                                            .font(ui::Font::system(13, ui::FontWeight::semibold))
                                            .foregroundStyle(ui::Color::white())
                                            .blendMode(ui::BlendMode::destinationOut)})
                                .compositingGroup()
                                .frame(ui::FixedFrame{.width = 26, .height = 26})
                                .shadow(ui::Color::black().opacity(monochrome ? 0 : 0.16), 2, 0, 1);
    rows.push_back(ui::HStack(
        ui::VerticalAlignment::center, 10,
        {cutOut,
         ui::Capsule().strokeBorder(accent, 1).frame(ui::FixedFrame{.width = 60, .height = 22}),
         ui::RoundedRectangle(6, ui::CornerStyle::continuous)
             .fill(accent.opacity(0.5))
             .frame(ui::FixedFrame{.width = 40, .height = 22}),
         ui::Spacer()}));
    return ui::VStack(ui::HorizontalAlignment::leading, 4, std::move(rows))
        .padding(12)
        .foregroundStyle(monochrome
                             ? ui::Color::primary()
                             : (dark ? ui::Color::white()
                                     : ui::Color::sRGB(0x24 / 255.0, 0x24 / 255.0, 0x24 / 255.0)))
        .containerBackground(
            monochrome ? ui::View(ui::Color::clear())
                       : ui::View(dark ? ui::Color::sRGB(0x29 / 255.0, 0x29 / 255.0, 0x29 / 255.0)
                                       : ui::Color::white()));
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
  const WidgetFamily families[] = {WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                   WidgetFamily::systemLarge};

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
          const std::string name = "privacy-" + std::string(plenda::contentStateName(state)) + "-" +
                                   look.name + "-" +
                                   std::string(platform::widgetkit::familyName(family)) + ".png";
          ui::renderWidget(framed(view), {size.width, size.height}, environment,
                           (folder / name).string());
          ++written;
        }
        if (state != plenda::ContentState::ready) continue;
        ui::EnvironmentValues redacted;
        redacted.colorScheme = look.scheme;
        redacted.widgetRenderingMode = look.mode;
        redacted.widgetFamily = WidgetFamily::systemMedium;
        redacted.redactsPrivacySensitive = true;
        const auto size = platform::widgetkit::familySize(redacted.widgetFamily);
        ui::renderWidget(
            framed(view), {size.width, size.height}, redacted,
            (folder / (std::string("privacy-ready-") + look.name + "-medium-redacted.png"))
                .string());
        ++written;
      }
    }
    for (const auto& look : looks) {
      ui::EnvironmentValues environment;
      environment.colorScheme = look.scheme;
      environment.widgetRenderingMode = look.mode;
      const std::string name = std::string("symbols-") + look.name + ".png";
      ui::renderWidget(symbolSheet(), {240, 420}, environment, (folder / name).string());
      ++written;
    }
  } catch (const ui::RenderError& error) {
    std::fprintf(stderr, "privacy_gallery: %s\n", error.what());
    return 1;
  }
  std::printf("%d pictures in %s\n", written, folder.c_str());
  return 0;
}
