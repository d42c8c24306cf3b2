/*
 * Builds the "+N" text once, then returns it bare for a preview or wraps it in a link to the day
 * when one can be made.
 */
#include "widgets/grid/calendar_grid_count.h"

#include "platform/ui/controls.h"
#include "platform/ui/text.h"
#include "widgets/grid/calendar_grid_links.h"

namespace plenda {

namespace ui = platform::ui;

std::string calendarGridCountText(std::int64_t count) {
  return "+" + std::to_string(count);
}

ui::View calendarGridCount(const CalendarGridEntry& entry, const std::string& dateKey,
                           std::int64_t count, const ui::Font& font, const ui::Color& color) {
  const ui::View text = ui::Text(calendarGridCountText(count))
                            .font(font)
                            .lineLimit(1)
                            .fixedSize()
                            .foregroundStyle(color)
                            .accessibilityLabel("另外 " + std::to_string(count) + " 项日程");
  if (entry.preview) return text;
  // No task and no add flag are passed, so the link names the day alone. Without a link the plain
  // text is returned and the count still shows.
  const auto link = calendarGridLink(entry, dateKey);
  return link ? ui::Link(*link, text) : text;
}

}  // namespace plenda
