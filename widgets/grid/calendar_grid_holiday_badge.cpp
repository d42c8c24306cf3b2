/*
 * Stacks the marker's character on a disc and, in monochrome, cuts it out of the disc for a rest
 * day or rings the disc for a work day.
 */
#include "widgets/grid/calendar_grid_holiday_badge.h"

#include "platform/ui/shape.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"

namespace plenda {

namespace ui = platform::ui;

ui::View CalendarGridHolidayBadge::body() const {
  constexpr double kSide = 11;
  const bool rest = marker == kRestMarker;
  const bool monochrome = colors.monochrome();
  // destinationOut erases what is already drawn beneath the character. The compositing group
  // limits that to this disc; without it the cut could reach the cell's background too.
  const ui::View badge =
      ui::ZStack({ui::Circle().fill(rest ? colors.restBadgeFill() : colors.workBadgeFill()),
                  ui::Text(marker)
                      .font(ui::Font::system(7, ui::FontWeight::medium))
                      .foregroundStyle(rest ? colors.restBadgeText() : colors.workBadgeText())
                      .blendMode(monochrome && rest ? ui::BlendMode::destinationOut
                                                    : ui::BlendMode::normal)})
          .compositingGroup()
          .frame(ui::FixedFrame{.width = kSide, .height = kSide});
  // The work day's disc is clear in monochrome: a thin ring still shows it.
  if (!monochrome || marker != kWorkMarker) return badge;
  return badge.overlay(ui::Circle().strokeBorder(ui::Color::primary(), 0.5));
}

}  // namespace plenda
