// Renders the state view for every content state in light, dark and
// monochrome at each list widget size (and redacted, as the host hides
// private content), and a sheet of the named symbols, as PNG files a person
// can open:
//   privacy_gallery <folder>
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
#include "tests/gallery/gallery.h"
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
  // The colours depend on the environment, which is known only when the view is drawn, so they are
  // looked up inside the reader. The view is captured by value because the closure can outlive the
  // argument it came from.
  return ui::EnvironmentReader([view](const ui::EnvironmentValues& environment) {
    const auto colors = view.colors(environment);
    // The padding comes first and the privacy marking last, so the marking covers the margins and
    // the background along with the content.
    return view.body()
        .padding(ui::EdgeInsets{6, 8, 6, 8})
        .foregroundStyle(colors.foreground())
        .containerBackground(colors.surface())
        .privacySensitive();
  });
}

// The sheet draws one row for each name and then a row of shapes. These 13 names make 14 rows with
// 13 gaps of 4; with the padding of 12 above and below, that leaves 344 of the picture's 420
// points, about 24.5 for a row. A longer list needs a taller picture in main.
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
    // Colour components run from 0 to 1, so each byte is divided by 255: 0xab is 171, which gives
    // about 0.67.
    const ui::Color accent = monochrome ? ui::Color::primary()
                                        : ui::Color::sRGB(0x11 / 255.0, 0xab / 255.0, 0xac / 255.0);
    std::vector<ui::View> rows;
    for (const char* name : kSymbols) {
      // The fixed widths of 26 and 16 keep the second symbol and the name in straight columns
      // however wide each symbol is, and the spacer pushes the row to the leading edge.
      rows.push_back(
          ui::HStack(ui::VerticalAlignment::center, 10,
                     {ui::Image(name)
                          .font(ui::Font::system(ui::TextStyle::title2))
                          .frame(ui::FixedFrame{.width = 26}),
                      ui::Image(name).font(ui::Font::system(11)).frame(ui::FixedFrame{.width = 16}),
                      ui::Text(name).font(ui::Font::system(11)), ui::Spacer()}));
    }
    // destinationOut erases the disc where the plus covers it, so the white matters only for its
    // opacity. The compositing group has to enclose both, or the plus would also erase what lies
    // behind the disc. The shadow is added after the group so that it belongs to the finished
    // shape, and monochrome turns it off through an opacity of 0.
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
  // Writes 78 pictures: 8 states in 3 looks and 3 families make 72, the redacted ready state adds
  // one for each look, and so does the symbol sheet.
  return plenda::gallery::run(
      argc, argv, "privacy_gallery", [](const std::filesystem::path& folder) {
        int written = 0;
        for (const auto state : kStates) {
          // The state is passed to the view directly, so the entry gets only a list id and no
          // snapshot that would lead to that state.
          plenda::PlendaEntry entry;
          entry.selectedListId = "day-plenda";
          const bool calendar = state == plenda::ContentState::needsCalendarView;
          const plenda::PrivacyView view{entry, calendar, state, calendar ? "事件 + 日历" : ""};
          // The state's name is what keeps the files of different states apart; two states with
          // the same name would overwrite each other's pictures.
          const std::string prefix = "privacy-" + std::string(plenda::contentStateName(state));
          for (const auto& look : plenda::gallery::kLooks) {
            for (const auto family : plenda::gallery::kFamilies) {
              plenda::gallery::drawWidget(
                  framed(view), plenda::gallery::environmentOf(look, family),
                  folder / plenda::gallery::pictureName(prefix, look, family));
              ++written;
            }
            // Skips only the redacted picture of this look; the loop goes on with the next look.
            // The ready state gets one redacted picture for each look, at the medium size.
            if (state != plenda::ContentState::ready) continue;
            auto redacted = plenda::gallery::environmentOf(look, WidgetFamily::systemMedium);
            redacted.redactsPrivacySensitive = true;
            plenda::gallery::drawWidget(
                framed(view), redacted,
                folder / (std::string("privacy-ready-") + look.name + "-medium-redacted.png"));
            ++written;
          }
        }
        for (const auto& look : plenda::gallery::kLooks) {
          const std::string name = std::string("symbols-") + look.name + ".png";
          // The sheet has a size of its own and not a widget family's, so it goes to the renderer
          // directly and not through drawWidget. The family left at its default in the environment
          // does not set the picture's size.
          ui::renderWidget(symbolSheet(), {240, 420}, plenda::gallery::environmentOf(look),
                           (folder / name).string());
          ++written;
        }
        return written;
      });
}
