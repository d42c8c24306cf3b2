#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/calendar.h"

namespace plenda {

// The host's snapshot ("snapshot.json"). Times are milliseconds since 1970 as
// doubles; counts and the phase length are whole numbers. Values are kept as
// decoded: no range checks and no defaults.

struct WidgetTask {
  std::string id;
  std::string title;
  bool complete = false;
  std::string color;
  std::optional<std::string> date;
  std::optional<std::string> actionToken;
  std::optional<bool> hideWhenCompleted;
  std::optional<std::string> calendarBackgroundColor;
  std::optional<std::string> calendarTextColor;
  std::optional<bool> calendarStrikethrough;
  std::optional<std::string> listCheckboxColor;

  friend bool operator==(const WidgetTask&, const WidgetTask&) = default;
};

struct WidgetDay {
  std::string date;
  std::int64_t dayPlendaTotal = 0;
  std::int64_t dayPlendaCompleted = 0;
  std::optional<std::int64_t> dayPlendaVisibleTotal;
  std::vector<WidgetTask> dayPlendaTasks;
  std::int64_t calendarTotal = 0;
  std::int64_t calendarCompleted = 0;
  std::vector<WidgetTask> calendarTasks;
  std::optional<std::string> lunarLabel;
  std::optional<std::string> festivalLabel;
  std::optional<std::string> holidayMarker;

  const std::string& id() const { return date; }
  friend bool operator==(const WidgetDay&, const WidgetDay&) = default;
};

struct WidgetListOption {
  std::string id;
  std::string title;
  std::string kind;
  std::optional<std::string> groupID;
  std::optional<std::string> groupTitle;
  std::optional<bool> isUncategorized;

  friend bool operator==(const WidgetListOption&, const WidgetListOption&) = default;
};

struct WidgetListVariant {
  std::int64_t total = 0;
  std::int64_t completed = 0;
  std::int64_t visibleTotal = 0;
  std::vector<WidgetTask> tasks;

  friend bool operator==(const WidgetListVariant&, const WidgetListVariant&) = default;
};

struct WidgetListSummary {
  std::string id;
  std::string title;
  std::string kind;
  std::int64_t total = 0;
  std::int64_t completed = 0;
  std::int64_t visibleTotal = 0;
  std::vector<WidgetTask> tasks;
  std::optional<WidgetListVariant> withoutExpired;

  friend bool operator==(const WidgetListSummary&, const WidgetListSummary&) = default;
};

struct WidgetCalendarPalette {
  std::string surface;
  std::string todaySurface;
  std::string foreground;
  std::string secondaryForeground;
  std::string grid;
  std::string accent;
  std::string holidayForeground;
  std::string holidayBackground;
  std::string workForeground;
  std::string workBackground;

  friend bool operator==(const WidgetCalendarPalette&, const WidgetCalendarPalette&) = default;
};

struct WidgetListPalette {
  std::string foreground;
  std::string completedForeground;
  std::string secondaryForeground;
  std::string checkboxStroke;
  std::string checkboxFill;
  std::string checkboxForeground;
  std::optional<std::string> undatedForeground;
  std::optional<std::string> overdueForeground;

  friend bool operator==(const WidgetListPalette&, const WidgetListPalette&) = default;
};

struct WidgetTomatoPalette {
  std::optional<std::string> foreground;
  std::optional<std::string> background;
  std::optional<std::string> accent;
  std::optional<std::string> actionForeground;
  std::optional<std::string> actionBackground;

  friend bool operator==(const WidgetTomatoPalette&, const WidgetTomatoPalette&) = default;
};

// A closed range of instants in seconds since 1970.
struct DateInterval {
  double start = 0;
  double end = 0;
  bool contains(double instant) const { return start <= instant && instant <= end; }
  friend bool operator==(const DateInterval&, const DateInterval&) = default;
};

struct WidgetTomatoSnapshot {
  bool available = false;
  std::string status;
  std::int64_t durationSeconds = 0;
  std::optional<double> endsAt;
  std::string sessionId;
  std::string actionToken;
  std::optional<WidgetTomatoPalette> palette;
  std::optional<bool> confirmationOpen;

  // The running phase: from endsAt minus the phase length to endsAt. Nothing
  // when idle ("default"), for a phase length of 0 or less, or without a
  // finite endsAt. A phase that is already over is still returned.
  std::optional<DateInterval> interval() const;

  friend bool operator==(const WidgetTomatoSnapshot&, const WidgetTomatoSnapshot&) = default;
};

struct WidgetSnapshot {
  std::int64_t schemaVersion = 0;
  double generatedAt = 0;
  std::string timeZone;
  std::string privacyState;
  std::string accountKey;
  std::string today;
  double validUntil = 0;
  std::int64_t weekStartDay = 0;
  std::string accentColor;
  std::vector<WidgetDay> days;
  std::optional<std::vector<WidgetListOption>> listOptions;
  std::optional<std::vector<WidgetListSummary>> lists;
  std::optional<double> listsValidUntil;
  std::optional<WidgetCalendarPalette> calendarPalette;
  std::optional<WidgetListPalette> listPalette;
  std::optional<bool> calendarShowCompletedLineThrough;
  std::optional<WidgetTomatoSnapshot> tomato;

  // A Gregorian calendar in the snapshot's zone (the device's zone when the
  // identifier names none), weeks starting on Monday when weekStartDay is 1
  // and on Sunday otherwise. Made anew on every call.
  platform::foundation::Calendar calendar() const;

  // "yyyy-MM-dd" of an instant (seconds since 1970) in calendar(); a component
  // the calendar cannot give counts as 0.
  std::string dateKey(double instant) const;

  // The first day whose date is the instant's date key.
  std::optional<WidgetDay> day(double instant) const;

  // Whether any task carries exactly this non-empty action token.
  bool containsActionToken(std::string_view token) const;

  friend bool operator==(const WidgetSnapshot&, const WidgetSnapshot&) = default;
};

// One decoded snapshot, shared by every entry and reader of a request and
// never changed once made: entries refer to it instead of copying it.
using SharedSnapshot = std::shared_ptr<const WidgetSnapshot>;

// A shared snapshot holding this value (sample snapshots, tests); none for
// none.
SharedSnapshot shareSnapshot(WidgetSnapshot snapshot);
SharedSnapshot shareSnapshot(std::optional<WidgetSnapshot> snapshot);

// "%04d-%02d-%02d" of an instant in the given calendar ("0000-00-00" for an
// instant the calendar cannot place).
std::string formatDateKey(const platform::foundation::Calendar& calendar, double instant);

}  // namespace plenda
