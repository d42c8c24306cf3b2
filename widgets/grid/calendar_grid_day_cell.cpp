/*
 * Draws one day cell from fields that are already worked out. body() takes its sizes from
 * layout(), puts the header over pills, a dash or a lone count, and lays these over the button
 * that selects the day. The count has at most one place: with the pills when there are some, on a
 * pill row of its own when none is shown but one would fit, in the header when no row fits. The
 * day canvas, the badge and the borders turn hit testing off so that taps reach the button.
 */
#include "widgets/grid/calendar_grid_day_cell.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/shape.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "platform/widgetkit/intent_value.h"
#include "widgets/grid/calendar_grid_count.h"
#include "widgets/grid/calendar_grid_holiday_badge.h"
#include "widgets/grid/calendar_grid_pills.h"

namespace plenda {
namespace {

namespace ui = platform::ui;

constexpr double kLabelGap = 2;  // between the day number and its label
constexpr double kLabelProposal = 1000;
constexpr double kMinimumLabelScale = 0.65;

// What the day canvas draws: the number, then a label shrunk into the
// room the number leaves, never below 0.65 of its size.
struct DayCanvas {
  std::string number;
  ui::Font numberFont;
  ui::Color numberColor;
  std::string label;
  ui::Color labelColor;

  void operator()(ui::GraphicsContext& context, ui::Size size) const {
    const double w = size.width;
    const double h = size.height;
    // A number wider than the cell is held to the cell's width, which leaves no room and drops the
    // label.
    const double numberWidth = std::min(context.measure(number, numberFont, {w, h}).width, w);
    context.draw(number, numberFont, numberColor, {0, 0, numberWidth, h});
    const double room = std::max(0.0, w - numberWidth - kLabelGap);
    if (label.empty() || room <= 0) return;
    const ui::Font labelFont = ui::Font::system(7.5);
    const double labelWidth = context.measure(label, labelFont, {kLabelProposal, h}).width;
    // With room 20, a label 25 wide gives 0.8. One 40 wide gives 0.5, raised to 0.65, and is then
    // wider than the rectangle it is drawn in. A label measured as 0 wide keeps scale 1 and avoids
    // the division.
    const double scale =
        labelWidth > 0 ? std::clamp(room / labelWidth, kMinimumLabelScale, 1.0) : 1.0;
    // The shift and scale are applied to a copy, not to the context passed in.
    ui::GraphicsContext shrunk = context;
    shrunk.translateBy(numberWidth + kLabelGap, 0);
    shrunk.scaleBy(scale, scale);
    // Dividing by the scale undoes it for the rectangle: with room 20 and scale 0.8 it is 25 wide
    // here and 20 on the canvas.
    shrunk.draw(label, labelFont, labelColor, {0, 0, room / scale, h / scale});
  }
};

// The day of the month of a "yyyy-MM-dd" key (made in the snapshot's
// calendar, so it is that calendar's day component), as a decimal number.
std::string dayOfMonth(std::string_view key) {
  // Stays 0 for a key of another length or without digits in that place. Going through a number
  // also drops the leading zero, so "2026-03-07" gives "7".
  int day = 0;
  if (key.size() == 10) std::from_chars(key.data() + 8, key.data() + 10, day);
  return std::to_string(day);
}

}  // namespace

CalendarGridDayLayout CalendarGridDayCell::layout() const {
  return {entry.mode == CalendarGridMode::month, height, reservedBottom};
}

std::int64_t CalendarGridDayCell::remaining() const {
  // A total of 5 with 3 tasks shown leaves 2; a total lower than the number of shown tasks leaves
  // 0, not a negative count.
  return std::max<std::int64_t>(0, total - static_cast<std::int64_t>(shownTasks.size()));
}

ui::View CalendarGridDayCell::overflow() const {
  const auto count = remaining();
  if (count < 1) return ui::EmptyView();
  return calendarGridCount(entry, key, count, ui::Font::system(7.5), colors.accent())
      .layoutPriority(1);
}

ui::View CalendarGridDayCell::dayHeader() const {
  const auto sizes = layout();
  DayCanvas canvas{
      .number = dayOfMonth(key),
      .numberFont =
          ui::Font::system(9.5, isToday ? ui::FontWeight::semibold : ui::FontWeight::regular),
      .numberColor = inMonth ? colors.foreground() : colors.secondary(),
      .label = "",
      .labelColor = colors.secondary(),
  };
  // A festival label wins over the lunar one and takes the accent colour. An empty festival label
  // counts as none, so the lunar label still shows.
  if (day && day->festivalLabel && !day->festivalLabel->empty()) {
    canvas.label = *day->festivalLabel;
    canvas.labelColor = colors.accent();
  } else if (day && day->lunarLabel) {
    canvas.label = *day->lunarLabel;
  }
  std::vector<ui::View> parts{ui::Canvas(canvas)
                                  .frame(ui::FixedFrame{.height = sizes.headerHeight()})
                                  .allowsHitTesting(false)
                                  .accessibilityHidden()};
  // Only when no pill row fits: with a row free, body() puts the count there, and adding it here
  // as well would show it twice.
  if (total >= 1 && shownTasks.empty() && sizes.capacity() == 0) parts.push_back(overflow());
  // An absent marker equals neither constant, so the dereference below happens only when there is
  // a value.
  if (day && (day->holidayMarker == CalendarGridHolidayBadge::kRestMarker ||
              day->holidayMarker == CalendarGridHolidayBadge::kWorkMarker)) {
    parts.push_back(CalendarGridHolidayBadge{*day->holidayMarker, colors}
                        .body()
                        .allowsHitTesting(false)
                        .accessibilityHidden());
  }
  return ui::HStack(ui::VerticalAlignment::center, 2, std::move(parts))
      .frame(ui::FixedFrame{.height = sizes.headerHeight(), .alignment = ui::Alignment::top()});
}

ui::View CalendarGridDayCell::body() const {
  const auto sizes = layout();
  std::vector<ui::View> content{dayHeader()};
  // This test comes first, so a day the snapshot lacks gets the dash even if tasks or a total were
  // set.
  if (!day) {
    content.push_back(ui::Text("—")
                          .font(ui::Font::system(9))
                          .foregroundStyle(colors.secondary())
                          .accessibilityLabel("该日期内容暂不可用"));
  } else if (!shownTasks.empty()) {
    content.push_back(CalendarGridPills{
        .tasks = shownTasks,
        .entry = entry,
        .dateKey = key,
        .height = sizes.pillHeight(),
        .spacing = sizes.pillSpacing(),
        .monochrome = colors.monochrome(),
        .font = sizes.pillFont(),
        .accent = colors.accent(),
        .remaining = remaining(),
    }
                          .body());
  } else if (total >= 1 && sizes.capacity() > 0) {
    // The count stands in for a pill row: full width, so that it starts at the leading edge, and
    // as high as a pill.
    content.push_back(overflow()
                          .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity,
                                                   .alignment = ui::Alignment::leading()})
                          .frame(ui::FixedFrame{.height = sizes.pillHeight()}));
  }

  std::vector<ui::View> layers;
  // First in the ZStack means lowest, so content above it, such as the count's link, gets a tap
  // before the day button does.
  if (select) {
    layers.push_back(ui::Button(platform::widgetkit::intentValue(*select),
                                ui::View(ui::Color::clear()).contentShape())
                         .accessibilityLabel("选择 " + key + " 的日程")
                         .accessibilitySelected(isSelected));
  }
  // The top padding of 0 or 1 is part of the 10 or 13 points that capacity() takes off the height,
  // so the two must change together.
  layers.push_back(
      ui::VStack(ui::HorizontalAlignment::leading, sizes.pillSpacing(), std::move(content))
          .padding(ui::EdgeInsets{
              .top = sizes.compact() ? 0.0 : 1.0, .leading = 2, .bottom = 0, .trailing = 2}));

  ui::View cell =
      ui::ZStack(ui::Alignment::topLeading(), std::move(layers))
          .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity,
                                   .maxHeight = ui::kInfinity,
                                   .alignment = ui::Alignment::topLeading()})
          .background(isToday ? colors.todaySurface() : colors.surface())
          .overlay(ui::Rectangle().strokeBorder(colors.gridLine(), 0.5).allowsHitTesting(false));
  // Added after the grid line, so the 1 point border lies over the 0.5 point line.
  if (isSelected) {
    cell = cell.overlay(ui::Rectangle().strokeBorder(colors.accent(), 1).allowsHitTesting(false));
  }
  return cell.clipped(false);
}

}  // namespace plenda
