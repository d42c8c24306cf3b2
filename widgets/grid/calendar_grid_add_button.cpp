/*
 * Draws the calendar grid's round plus button and links it to adding an event on the entry's
 * selected day. A preview shows the bare icon without a link, and an entry for which no link can
 * be formed shows nothing.
 */
#include "widgets/grid/calendar_grid_add_button.h"

#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/shape.h"
#include "platform/ui/stack.h"
#include "widgets/grid/calendar_grid_links.h"

namespace plenda {

namespace ui = platform::ui;

ui::View CalendarGridAddButton::icon() const {
  constexpr double kSide = 26;
  const bool monochrome = colors.monochrome();
  // In monochrome the plus is cut out of the disc, as a single tint could not set them apart. The
  // compositing group confines that cut to the icon; without it the blend would also erase what
  // lies behind.
  return ui::ZStack(
             {ui::Circle().fill(monochrome ? ui::Color::primary() : colors.accent()),
              ui::Image("plus")
                  .font(ui::Font::system(13, ui::FontWeight::semibold))
                  .foregroundStyle(ui::Color::white())
                  .blendMode(monochrome ? ui::BlendMode::destinationOut : ui::BlendMode::normal)})
      .compositingGroup()
      .frame(ui::FixedFrame{.width = kSide, .height = kSide})
      .shadow(ui::Color::black().opacity(monochrome ? 0 : 0.16), 2, 0, 1);
}

ui::View CalendarGridAddButton::body() const {
  if (entry.preview) return icon().accessibilityHidden();
  const auto link = calendarGridLink(entry, calendarGridSelectedDateKey(entry), std::nullopt, true);
  if (!link) return ui::EmptyView();
  return ui::Link(*link, icon()).accessibilityLabel("添加事件");
}

}  // namespace plenda
