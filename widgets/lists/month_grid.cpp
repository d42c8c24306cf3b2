/*
 * Lays out the month of the entry's date as weeks of seven cells and makes its days selectable.
 * cells() works out padding, keys, counts and marks in the snapshot's calendar, and weeks() cuts
 * them into rows. body() prepares the rows and the selection intent once, then draws them for each
 * size the geometry reader reports, wrapping a cell in a button when selectionIntent() gives it an
 * intent. Without a snapshot, or when the calendar cannot resolve the date, there are no rows and
 * only the weekday labels remain.
 */
#include "widgets/lists/month_grid.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/intents/action_intent.h"
#include "platform/ui/controls.h"
#include "platform/ui/environment_geometry_reader.h"
#include "platform/ui/shape.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "widgets/core/privacy_view.h"
#include "widgets/core/widget_visual_style.h"
#include "widgets/lists/calendar_view_entity.h"
#include "widgets/lists/select_calendar_date_intent.h"

namespace plenda {

namespace ui = platform::ui;
using platform::foundation::CalendarUnit;

namespace {

constexpr std::array<std::string_view, 7> kSundayFirst{"日", "一", "二", "三", "四", "五", "六"};
constexpr std::array<std::string_view, 7> kMondayFirst{"一", "二", "三", "四", "五", "六", "日"};

// The weekday labels' line (12 points) and the spacing under it in compact size.
constexpr double kCompactHeaderHeight = 14;
constexpr double kRegularDiameter = 19;

// calendarTotal of the first day listed under each date key.
std::unordered_map<std::string, std::int64_t> calendarTotals(const WidgetSnapshot& snapshot) {
  std::unordered_map<std::string, std::int64_t> totals;
  // emplace leaves an existing key alone, which is what lets the first of two entries for one day
  // win.
  for (const auto& day : snapshot.days) totals.emplace(day.date, day.calendarTotal);
  return totals;
}

// The index keeps the keys of blank cells distinct from one another within a month.
MonthCell blankCell(std::size_t index) {
  MonthCell cell;
  cell.key = "empty-" + std::to_string(index);
  return cell;
}

}  // namespace

std::vector<MonthCell> MonthGrid::cells() const {
  if (!entry.snapshot) return {};
  const WidgetSnapshot& snapshot = *entry.snapshot;
  const auto calendar = snapshot.calendar();
  const auto now = calendar.components(entry.date);
  if (!now) return {};
  const auto monthStart = calendar.date(now->year, now->month, 1);
  const auto days = calendar.daysInMonth(entry.date);
  if (!monthStart || !days) return {};
  const auto first = calendar.components(*monthStart);
  if (!first) return {};

  // Counts the blanks before day 1. With weeks starting on weekday 2 and a month starting on
  // weekday 1, (1 - 2 + 7) % 7 gives 6; adding 7 keeps the remainder from going negative.
  const int leading = (first->weekday - calendar.firstWeekday() + 7) % 7;
  // Rounds up to whole weeks: 31 days after 6 blanks give 43 / 7 * 7 = 42 cells, while 28 days
  // without blanks stay at 28.
  const int total = (*days + leading + 6) / 7 * 7;
  const std::string todayKey = formatDateKey(calendar, entry.date);
  // With no day chosen, today counts as selected. A chosen day outside this month matches no cell,
  // so nothing is marked as selected.
  const std::string selectedKey = entry.selectedCalendarDateKey.value_or(todayKey);
  const auto totals = calendarTotals(snapshot);

  std::vector<MonthCell> result;
  result.reserve(static_cast<std::size_t>(total));
  for (int i = 0; i < total; ++i) {
    // With 6 leading blanks, index 6 is day 1 and index 36 is day 31; index 37 gives 32 and
    // becomes a blank in a 31-day month.
    const int n = i - leading + 1;
    // Steps by calendar days rather than by spans of 24 hours, so a clock change within the month
    // cannot shift a date. A day the calendar cannot produce becomes a blank too.
    const auto date = n >= 1 && n <= *days
                          ? calendar.dateByAdding(CalendarUnit::day, n - 1, *monthStart)
                          : std::nullopt;
    if (!date) {
      result.push_back(blankCell(static_cast<std::size_t>(i)));
      continue;
    }
    MonthCell cell;
    cell.date = *date;
    cell.key = formatDateKey(calendar, *date);
    cell.day = n;
    if (const auto found = totals.find(cell.key); found != totals.end()) cell.count = found->second;
    cell.isToday = cell.key == todayKey;
    cell.isSelected = cell.key == selectedKey;
    result.push_back(std::move(cell));
  }
  return result;
}

// cells() returns a multiple of seven, so each row is full; the bound on the end only guards the
// slice.
std::vector<std::vector<MonthCell>> MonthGrid::weeks() const {
  std::vector<std::vector<MonthCell>> rows;
  const auto all = cells();
  for (std::size_t start = 0; start < all.size(); start += 7) {
    const auto end = std::min(all.size(), start + 7);
    rows.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(start),
                      all.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return rows;
}

// cells() pads by the calendar's firstWeekday(), while the labels go by weekStartDay. The two must
// agree, or the labels stand over the wrong columns.
std::array<std::string_view, 7> MonthGrid::weekdays() const {
  return entry.snapshot && entry.snapshot->weekStartDay == 1 ? kMondayFirst : kSundayFirst;
}

// Takes the tighter of row height and column width, less 2 points, and keeps it between 12 and 20.
// At 154 by 110 with 6 rows, the rows are 16 high and the columns 22 wide, so the disc is 14.
// Counting at least one row avoids a division by zero for an empty grid.
double MonthGrid::compactDiameter(double width, double height, std::size_t rows) {
  const double rowHeight =
      (height - kCompactHeaderHeight) / static_cast<double>(std::max<std::size_t>(rows, 1));
  const double side = std::min(rowHeight, width / 7.0) - 2.0;
  // A side that is no number (no space at all) gets the smallest disc.
  if (!(side >= 12)) return 12;
  return std::min(side, 20.0);
}

// Fills in everything but the date, which differs from cell to cell. There is no intent for a
// preview, an invalid view id or an entry that is not ready, and the days are then drawn without
// buttons.
std::optional<SelectCalendarDateIntent> MonthGrid::liveSelection() const {
  if (!entry.snapshot || entry.preview) return std::nullopt;
  // The dereference of calendarViewID below relies on this check having turned down an absent id.
  if (!CalendarViewEntity::isValidID(entry.calendarViewID)) return std::nullopt;
  if (entry.state() != ContentState::ready) return std::nullopt;
  SelectCalendarDateIntent intent;
  intent.accountKey.set(entry.snapshot->accountKey);
  intent.viewID.set(*entry.calendarViewID);
  // The month is the first seven characters of the entry's date key, so it names the month on show
  // and not that of the selected day.
  intent.month.set(entry.snapshot->dateKey(entry.date).substr(0, 7));
  intent.timeZone.set(entry.snapshot->timeZone);
  return intent;
}

std::optional<ui::IntentValue> MonthGrid::selectionIntent(const MonthCell& cell) const {
  return selectionIntent(cell, liveSelection());
}

// Takes the intent by value: setting the date changes a copy, so the one body() shares between
// cells stays without a date. A blank cell has no date and gets no intent.
std::optional<ui::IntentValue> MonthGrid::selectionIntent(
    const MonthCell& cell, std::optional<SelectCalendarDateIntent> live) {
  if (!cell.date || !live) return std::nullopt;
  live->date.set(cell.key);
  return ui::IntentValue{std::string(SelectCalendarDateIntent::name),
                         platform::intents::parameterValues(*live)};
}

ui::View MonthGrid::cellContent(const MonthCell& cell, double diameter,
                                const ui::EnvironmentValues& environment) const {
  const WidgetVisualColors colors = PrivacyView::colors(entry, environment);
  const ui::Color accent = colors.accent();
  const ui::Color number = cell.isToday ? ui::Color::white() : colors.foreground();
  // Compact numbers scale with the disc but stop at 10 points: a diameter of 20 gives 14, while 12
  // would give 8.4 and is raised to 10.
  const double size = compact ? std::max(diameter * 0.7, 10.0) : 12.0;

  // On today's disc in monochrome the number is cut out of the disc; the
  // group keeps the cut-out to the disc. Other days have no disc, and a
  // group around a lone number would change no pixel (but cost a
  // picture-sized layer each), so only today's is grouped.
  ui::View disc =
      ui::ZStack({cell.isToday ? ui::Circle().fill(accent) : ui::EmptyView(),
                  ui::Text(cell.day == 0 ? " " : std::to_string(cell.day))
                      .font(ui::Font::system(
                          size, cell.isToday ? ui::FontWeight::bold : ui::FontWeight::regular,
                          ui::FontDesign::rounded))
                      .foregroundStyle(number)
                      .blendMode(cell.isToday && colors.monochrome ? ui::BlendMode::destinationOut
                                                                   : ui::BlendMode::normal)})
          .frame(ui::FixedFrame{.width = diameter, .height = diameter});
  if (cell.isToday) disc = disc.compositingGroup();
  // Today's filled disc already stands out, so the selection outline is kept for other days.
  if (cell.isSelected && !cell.isToday) {
    disc =
        disc.overlay(ui::RoundedRectangle(3, ui::CornerStyle::continuous).strokeBorder(accent, 1));
  }
  // In regular size a day without events still gets a clear dot, which holds the same 3 points of
  // height and keeps the numbers of a week level.
  const ui::View dot = compact ? ui::EmptyView()
                               : ui::Circle()
                                     .fill(cell.count >= 1 ? accent : ui::Color::clear())
                                     .frame(ui::FixedFrame{.width = 3, .height = 3});
  ui::View stack = ui::VStack(ui::HorizontalAlignment::center, compact ? 0 : 1, {disc, dot})
                       .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity});
  // The compact dot is an overlay and takes no height from the layout, as compactDiameter() leaves
  // no room for it. Today goes without one.
  if (compact && cell.count >= 1 && !cell.isToday) {
    stack = stack.overlay(ui::Circle().fill(accent).frame(ui::FixedFrame{.width = 2, .height = 2}),
                          ui::Alignment::bottom());
  }
  return stack;
}

ui::View MonthGrid::body() const {
  // The closure may run after this view is gone, so it holds its own copy of the grid. Rows and
  // intent are shared as well and are not worked out again when the size changes.
  const auto grid = std::make_shared<const MonthGrid>(*this);
  const auto rows = std::make_shared<const std::vector<std::vector<MonthCell>>>(weeks());
  const auto live =
      std::make_shared<const std::optional<SelectCalendarDateIntent>>(liveSelection());
  return ui::EnvironmentGeometryReader([grid, rows, live](
                                           ui::Size size,
                                           const ui::EnvironmentValues& environment) {
    const WidgetVisualColors colors = PrivacyView::colors(grid->entry, environment);
    const double diameter =
        grid->compact ? compactDiameter(size.width, size.height, rows->size()) : kRegularDiameter;
    const ui::FlexibleFrame fill{.maxWidth = ui::kInfinity, .maxHeight = ui::kInfinity};

    std::vector<ui::View> labels;
    for (const auto label : grid->weekdays()) {
      labels.push_back(ui::Text(std::string(label))
                           .font(WidgetVisualStyle::detail())
                           .foregroundStyle(colors.secondaryForeground())
                           .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity}));
    }
    std::vector<ui::View> weeks;
    for (const auto& week : *rows) {
      std::vector<ui::View> days;
      for (const auto& cell : week) {
        // The frame goes on before contentShape(), so that the button's touch area covers the
        // whole cell and not just the disc.
        ui::View drawn = grid->cellContent(cell, diameter, environment).frame(fill);
        if (const auto intent = selectionIntent(cell, *live)) {
          drawn = ui::Button(*intent, drawn.contentShape())
                      .accessibilityLabel(monthCellAccessibilityLabel(cell.key))
                      .accessibilitySelected(cell.isSelected);
        }
        days.push_back(drawn);
      }
      weeks.push_back(ui::HStack(ui::VerticalAlignment::center, 0, std::move(days)).frame(fill));
    }
    // The compact spacing of 2 is part of kCompactHeaderHeight; changing one without the other
    // makes compactDiameter() misjudge the room for the rows.
    return ui::VStack(
               ui::HorizontalAlignment::center, grid->compact ? 2 : 4,
               {ui::HStack(ui::VerticalAlignment::center, 0, std::move(labels)),
                ui::VStack(ui::HorizontalAlignment::center, 0, std::move(weeks)).frame(fill)})
        .frame(ui::FixedFrame{size.width, size.height, ui::Alignment::top()});
  });
}

std::string monthCellAccessibilityLabel(const std::string& key) {
  return "查看 " + key + " 的日程";
}

}  // namespace plenda
