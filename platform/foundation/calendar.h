#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

// Weekdays are numbered as calendars number them: 1 = Sunday ... 7 = Saturday.
struct DateComponents {
  int era = 0;
  int year = 0;
  int month = 0;  // 1-based
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 0;
  bool isLeapMonth = false;  // only the Chinese calendar has leap months
};

enum class CalendarUnit { year, month, weekOfYear, day, hour, minute, second };

// A calendar in one time zone, backed by ICU. Instants are seconds since 1970.
// Wall times that a zone skips resolve to the first instant after the gap, and
// wall times that it repeats to their first occurrence, so a day always starts
// at its first existing instant.
//
// A Calendar is a value: copies are independent. One value must not be used
// from two threads at once (its operations reuse one ICU calendar).
class Calendar {
 public:
  enum class Identifier { gregorian, chinese };

  // A calendar in the zone with this identifier; an identifier that names no
  // zone (ICU answers "Etc/Unknown") gives the device's current zone instead.
  Calendar(Identifier identifier, std::string_view timeZoneIdentifier);
  static Calendar gregorian(std::string_view timeZoneIdentifier) {
    return Calendar(Identifier::gregorian, timeZoneIdentifier);
  }

  Calendar(const Calendar& other);
  Calendar& operator=(const Calendar& other);
  Calendar(Calendar&& other) noexcept;
  Calendar& operator=(Calendar&& other) noexcept;
  ~Calendar();

  Identifier identifier() const { return identifier_; }
  // The identifier of the zone in use (after the device fallback).
  const std::string& timeZoneIdentifier() const { return timeZoneIdentifier_; }

  int firstWeekday() const;
  void setFirstWeekday(int weekday);  // 1 = Sunday, 2 = Monday, ...

  // Nothing for an instant that is not finite or outside the calendar's range.
  std::optional<DateComponents> components(double instant) const;
  std::optional<double> startOfDay(double instant) const;
  // The first existing instant of the given wall time; out-of-range fields
  // roll over (month 13 is January of the next year, day 0 the last of the
  // month before).
  std::optional<double> date(int year, int month, int day, int hour = 0, int minute = 0,
                             int second = 0) const;
  // Adds calendar units keeping the wall time where the zone allows.
  std::optional<double> dateByAdding(CalendarUnit unit, int value, double instant) const;
  // Number of days in the month that holds the instant.
  std::optional<int> daysInMonth(double instant) const;
  bool isDateInSameDay(double a, double b) const;

 private:
  struct Impl;
  Identifier identifier_;
  std::string timeZoneIdentifier_;
  std::unique_ptr<Impl> impl_;
};

// Whether an instant can be handed to a calendar: finite and within about
// 5.8 million years of 1970.
bool isCalendarRepresentable(double instant);

}  // namespace platform::foundation
