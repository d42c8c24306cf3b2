#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/environment.h"
#include "platform/ui/geometry.h"
#include "platform/ui/intent_value.h"
#include "platform/ui/view.h"
#include "widgets/core/plenda_entry.h"
#include "widgets/lists/select_calendar_date_intent.h"

namespace plenda {

// One cell of the month mini-calendar: a day of the month, or a blank
// before the 1st or after the last day. Cells are told apart by `key`.
struct MonthCell {
  std::optional<double> date;  // the day's first instant; nothing for a blank
  std::string key;             // the day's date key; "empty-<index>" for a blank
  int day = 0;                 // 1 to 31; 0 for a blank
  std::int64_t count = 0;      // the day's calendar items in the snapshot
  bool isToday = false;
  bool isSelected = false;

  friend bool operator==(const MonthCell&, const MonthCell&) = default;
};

// The small month calendar of the calendar overview: weekday labels over
// the weeks of the entry's month, a filled disc on today, a ring on the
// selected day and a dot under days with items. In a live widget (ready,
// no preview, a valid view id) every day is a button that selects it for
// the widget's view. Compact beside the agenda, regular above it.
struct MonthGrid {
  PlendaEntry entry;
  bool compact = false;

  // Whole weeks of cells, blanks included; none without a snapshot.
  std::vector<MonthCell> cells() const;
  // The cells in rows of seven.
  std::vector<std::vector<MonthCell>> weeks() const;
  // The column labels: Monday first when the snapshot's weeks start on
  // Monday, else Sunday first.
  std::array<std::string_view, 7> weekdays() const;

  // The disc diameter of a compact grid of `rows` weeks in a space of
  // width by height: the row height (after the weekday labels) or the
  // column width, whichever is smaller, less 2, kept within 12 to 20.
  static double compactDiameter(double width, double height, std::size_t rows);
  // One cell drawn with a disc of the given diameter, in the colours of the
  // environment.
  platform::ui::View cellContent(const MonthCell& cell, double diameter,
                                 const platform::ui::EnvironmentValues& environment) const;
  // What tapping the cell runs; nothing for a blank or where the grid is
  // not live.
  std::optional<platform::ui::IntentValue> selectionIntent(const MonthCell& cell) const;

  platform::ui::View body() const;

 private:
  // The selection intent of every day but its date, where the grid is live.
  std::optional<SelectCalendarDateIntent> liveSelection() const;
  static std::optional<platform::ui::IntentValue> selectionIntent(
      const MonthCell& cell, std::optional<SelectCalendarDateIntent> live);
};

// The accessibility label of a day button: "查看 <key> 的日程".
std::string monthCellAccessibilityLabel(const std::string& key);

}  // namespace plenda
