/*
 * Lays out the header row and decides whether each arrow is live. body() calls navigation() for
 * both sides; that asks target() for the neighbouring anchor and the entry for an intent, and an
 * arrow becomes a button only when both give a value.
 */
#include "widgets/grid/calendar_grid_header.h"

#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "platform/widgetkit/intent_value.h"
#include "widgets/core/widget_visual_style.h"
#include "widgets/grid/calendar_grid_position_store.h"

namespace plenda {

namespace ui = platform::ui;

std::optional<std::string> CalendarGridHeader::target(int direction) const {
  if (!entry.snapshot) return std::nullopt;
  // With no stored position the shift starts from the mode's default anchor for the entry's date.
  const auto anchor = entry.position ? entry.position->anchor
                                     : CalendarGridPositionStore::defaultAnchor(
                                           entry.mode, *entry.snapshot, entry.date);
  return CalendarGridPositionStore::shiftedAnchor(anchor, direction, entry.mode, *entry.snapshot);
}

ui::View CalendarGridHeader::navigation(int direction) const {
  const bool previous = direction < 0;
  const ui::View arrow = ui::Image(previous ? "chevron.left" : "chevron.right")
                             .frame(ui::FixedFrame{.width = 18, .height = 22});
  const auto anchor = target(direction);
  // The anchor goes in as the intent's value, so the button carries the period it leads to. A
  // preview gets no intent, which leaves both its arrows dimmed.
  const auto intent = anchor ? entry.intent(previous ? "previous" : "next", *anchor) : std::nullopt;
  if (!intent) return arrow.opacity(0.3).accessibilityHidden();
  return ui::Button(platform::widgetkit::intentValue(*intent), arrow)
      .accessibilityLabel(previous ? "上一时段" : "下一时段");
}

ui::View CalendarGridHeader::body() const {
  return ui::HStack(ui::VerticalAlignment::center, 2,
                    {
                        navigation(-1),
                        ui::Text(entry.title())
                            .font(WidgetVisualStyle::title())
                            .lineLimit(1)
                            .minimumScaleFactor(0.8),
                        navigation(+1),
                    })
      .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity})
      .font(WidgetVisualStyle::caption())
      .foregroundStyle(colors.accent())
      .frame(ui::FixedFrame{.height = 22});
}

}  // namespace plenda
