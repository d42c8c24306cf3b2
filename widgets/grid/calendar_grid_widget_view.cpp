/*
 * Turns a calendar entry into the widget's view tree. The body picks between the state view and
 * the grid once the environment has supplied the colour scheme and rendering mode. The grid stacks
 * header, weekday names and a reader that learns the remaining size, and dayGrid divides that size
 * into rows and columns. The cells are built only then, because the number of tasks a cell can
 * show depends on its row height. Closures hold copies of the view, so they do not depend on the
 * object that made them.
 */
#include "widgets/grid/calendar_grid_widget_view.h"

#include <algorithm>
#include <string>

#include "platform/foundation/time_zone.h"
#include "platform/ui/geometry_reader.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "widgets/core/privacy_view.h"
#include "widgets/grid/calendar_grid_add_button.h"
#include "widgets/grid/calendar_grid_header.h"
#include "widgets/grid/calendar_grid_links.h"
#include "widgets/grid/grid_calendar.h"

namespace plenda {

namespace ui = platform::ui;

std::array<std::string_view, 7> CalendarGridWidgetView::weekdayNames(std::int64_t weekStartDay) {
  if (weekStartDay == 1) return {"一", "二", "三", "四", "五", "六", "日"};
  return {"日", "一", "二", "三", "四", "五", "六"};
}

int CalendarGridWidgetView::rows(CalendarGridMode mode) {
  switch (mode) {
    case CalendarGridMode::month:
      return 6;
    case CalendarGridMode::week:
      return 1;
    case CalendarGridMode::fortnight:
      return 2;
  }
  // Reached only by a value outside the enumerators; six rows also keep the division in dayGrid
  // away from zero.
  return 6;
}

// Gathers what each cell shows in one pass over the visible dates. The calendar, the anchor,
// today's key and the select intent are worked out once before the loop and shared by the cells.
std::vector<CalendarGridDayCell> CalendarGridWidgetView::dayCells(const CalendarGridColors& colors,
                                                                  double rowHeight) const {
  if (!entry.snapshot) return {};
  const WidgetSnapshot& snapshot = *entry.snapshot;
  const GridCalendar grid(snapshot);
  const auto anchor =
      entry.position ? entry.position->anchor : grid.defaultAnchor(entry.mode, entry.date);
  const auto dates = grid.visibleDates(anchor, entry.mode);
  // Used to tell the month's own days from the neighbouring ones, so it matters in month mode
  // only, where it equals the anchor above.
  const auto monthAnchor = entry.position ? entry.position->anchor
                                          : grid.defaultAnchor(CalendarGridMode::month, entry.date);
  // Today is the day of the entry's date, not of the clock, so an entry made ahead of time marks
  // the day it is meant for.
  const auto todayKey = grid.key(entry.date);
  // Without a stored selection, today's cell counts as the selected one.
  const auto& selectedKey =
      entry.position && entry.position->selectedDate ? *entry.position->selectedDate : todayKey;

  // Every day's button runs the same navigation but for the day it selects;
  // made once, as it needs the snapshot's calendar.
  const auto select = entry.intent("select", "");

  std::vector<CalendarGridDayCell> cells;
  cells.reserve(dates.size());
  for (std::size_t i = 0; i < dates.size(); ++i) {
    auto key = grid.key(dates[i]);
    // If two records share a date the first one is used. A date without a record still gets a
    // cell, but with no tasks and no select button.
    const auto found = std::find_if(snapshot.days.begin(), snapshot.days.end(),
                                    [&](const WidgetDay& day) { return day.date == key; });
    const auto day = found == snapshot.days.end() ? std::nullopt : std::optional(*found);
    // The first seven characters are year and month. With Monday first, the frame for 2024-05-01
    // opens on 2024-04-29, and "2024-04" differs from "2024-05", so that cell lies outside the
    // month.
    const bool inMonth =
        entry.mode != CalendarGridMode::month || key.substr(0, 7) == monthAnchor.substr(0, 7);
    // Only the last cell keeps room at its bottom, as the add button floats over the bottom
    // trailing corner. The total is held at zero or above and may exceed the number of tasks
    // shown.
    CalendarGridDayCell cell{
        .date = dates[i],
        .entry = entry,
        .colors = colors,
        .height = rowHeight,
        .reservedBottom = entry.showAddButton && i + 1 == dates.size() ? kAddButtonRoom : 0,
        .key = key,
        .day = day,
        .isToday = key == todayKey,
        .isSelected = key == selectedKey,
        .inMonth = inMonth,
        .total = day ? std::max<std::int64_t>(day->calendarTotal, 0) : 0,
        .shownTasks = {},
        .select = std::nullopt,
    };
    // The shared intent is copied and given this cell's key. Days without a record get none, since
    // gridMove refuses to select a day that the snapshot lacks.
    if (day && select) {
      cell.select = select;
      cell.select->value.set(cell.key);
    }
    if (day) {
      // The capacity comes from the cell's own layout, so the height, the reserved room and the
      // day must be set before this call. The shown tasks are then the first ones in stored order.
      const auto capacity = static_cast<std::size_t>(cell.layout().capacity());
      const auto& tasks = day->calendarTasks;
      cell.shownTasks.assign(tasks.begin(), tasks.begin() + static_cast<std::ptrdiff_t>(
                                                                std::min(capacity, tasks.size())));
    }
    cells.push_back(std::move(cell));
  }
  return cells;
}

ui::View CalendarGridWidgetView::dayGrid(const CalendarGridColors& colors, ui::Size size) const {
  const int rowCount = rows(entry.mode);
  // The rows share the height whatever the mode: 300 points give rows of 50 for a month and 150
  // for a fortnight.
  const double rowHeight = size.height / rowCount;
  const double columnWidth = size.width / 7;
  const auto cells = dayCells(colors, rowHeight);
  std::vector<ui::View> rowViews;
  for (int row = 0; row < rowCount; ++row) {
    std::vector<ui::View> columns;
    // Row 1 takes cells 7 to 13. The check against the cell count matters when there is no
    // snapshot or a date could not be made: the row is then short or empty instead of reading past
    // the end.
    for (std::size_t i = static_cast<std::size_t>(row) * 7;
         i < cells.size() && i < static_cast<std::size_t>(row + 1) * 7; ++i) {
      columns.push_back(
          cells[i].body().frame(ui::FixedFrame{.width = columnWidth, .height = rowHeight}));
    }
    rowViews.push_back(ui::HStack(ui::VerticalAlignment::center, 0, std::move(columns)));
  }
  return ui::VStack(ui::HorizontalAlignment::center, 0, std::move(rowViews))
      .frame(ui::FixedFrame{
          .width = size.width, .height = size.height, .alignment = ui::Alignment::topLeading()});
}

ui::View CalendarGridWidgetView::gridContent(const CalendarGridColors& colors) const {
  std::vector<ui::View> names;
  for (const auto name : weekdayNames(entry.snapshot ? entry.snapshot->weekStartDay : 0)) {
    // The names stretch without a limit and so share the width evenly, which places them over day
    // columns of a seventh each.
    names.push_back(ui::Text(std::string(name))
                        .font(ui::Font::system(9))
                        .foregroundStyle(colors.accent())
                        .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity}));
  }
  const ui::View weekdayRow = ui::HStack(ui::VerticalAlignment::center, 0, std::move(names))
                                  .frame(ui::FixedFrame{.height = 12});
  ui::View content = ui::VStack(ui::HorizontalAlignment::center, 1,
                                {
                                    CalendarGridHeader{entry, colors}.body(),
                                    weekdayRow,
                                    ui::GeometryReader([view = *this, colors](ui::Size size) {
                                      return view.dayGrid(colors, size);
                                    }),
                                })
                         .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity,
                                                  .maxHeight = ui::kInfinity,
                                                  .alignment = ui::Alignment::topLeading()});
  // The button is laid over the finished content and takes no space from the grid, which is why
  // the last cell keeps its own room free.
  if (!entry.showAddButton) return content;
  return content.overlay(CalendarGridAddButton{entry, colors}.body().padding(
                             ui::EdgeInsets{.bottom = 8, .trailing = 8}),
                         ui::Alignment::bottomTrailing());
}

ui::View CalendarGridWidgetView::body() const {
  // The zone set here reaches the views below through the environment, so text formatted there
  // uses the same days as the snapshot.
  const std::string timeZone = platform::foundation::timeZoneIdentifierOrDevice(
      entry.snapshot ? entry.snapshot->timeZone : "");
  const auto url = calendarGridLink(entry, calendarGridSelectedDateKey(entry));
  const auto state = entry.state();
  return ui::EnvironmentReader([view = *this, state](const ui::EnvironmentValues& environment) {
           const CalendarGridColors colors(view.entry, environment.isMonochrome(),
                                           environment.colorScheme == ui::ColorScheme::dark);
           // The grid runs edge to edge; the state view keeps the list
           // widgets' inner margins, clear of the widget's rounded corners.
           const ui::View content =
               state == ContentState::ready
                   ? view.gridContent(colors)
                   : PrivacyView{view.entry.listEntry(), true, state, kTitle}.body().padding(
                         ui::EdgeInsets{.leading = 8, .bottom = 6, .trailing = 8});
           // In monochrome rendering the entry's surface colour gives way to a neutral fill. The
           // background is applied after the choice of content, so both the grid and the state
           // view get it.
           return content.containerBackground(environment.isMonochrome() ? ui::Color::tertiaryFill()
                                                                         : colors.surface());
         })
      .padding(ui::EdgeInsets{.top = 6})
      .environment([timeZone](ui::EnvironmentValues& values) { values.timeZone = timeZone; })
      .privacySensitive()
      .widgetURL(url);
}

}  // namespace plenda
