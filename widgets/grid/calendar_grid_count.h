#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/view.h"
#include "widgets/grid/calendar_grid_entry.h"

namespace plenda {

// "+N", the count of a day's tasks that have no pill, in `font` and
// `color`, on one line at its full width, read as "另外 N 项日程". A tap on
// it opens the day in the host, unless the entry is a preview or gives no
// link. Shown beside the last pill or on its own in a day cell.
platform::ui::View calendarGridCount(const CalendarGridEntry& entry, const std::string& dateKey,
                                     std::int64_t count, const platform::ui::Font& font,
                                     const platform::ui::Color& color);

// The count's text: "+" and the count in decimal.
std::string calendarGridCountText(std::int64_t count);

}  // namespace plenda
