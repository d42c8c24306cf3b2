/*
 * Does calendar arithmetic on instants in seconds by driving one ICU calendar, which counts in
 * milliseconds. Impl holds that calendar and converts between the two units. It is working state
 * even for const methods: each calculation first loads an instant or clears and sets the fields,
 * then reads the result, so nothing carries over from one call to the next except settings such as
 * the zone and the first weekday. ICU failures come back as nothing, except in the constructor,
 * which ends the process.
 */
#include "platform/foundation/calendar.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>

#include "platform/foundation/time_zone.h"

namespace platform::foundation {
namespace {

// ICU's own limit for calendar millis (Calendar::MAX_MILLIS), in seconds.
constexpr double kMaxSeconds = 183882168921600.0;

UCalendarDateFields fieldFor(CalendarUnit unit) {
  switch (unit) {
    case CalendarUnit::year:
      return UCAL_YEAR;
    case CalendarUnit::month:
      return UCAL_MONTH;
    case CalendarUnit::weekOfYear:
      return UCAL_WEEK_OF_YEAR;
    case CalendarUnit::day:
      return UCAL_DATE;
    case CalendarUnit::hour:
      return UCAL_HOUR_OF_DAY;
    case CalendarUnit::minute:
      return UCAL_MINUTE;
    case CalendarUnit::second:
      return UCAL_SECOND;
  }
  // Reached only by a value outside the enumeration, which then counts as days.
  return UCAL_DATE;
}

}  // namespace

bool isCalendarRepresentable(double instant) {
  return std::isfinite(instant) && std::fabs(instant) <= kMaxSeconds;
}

struct Calendar::Impl {
  std::unique_ptr<icu::Calendar> calendar;

  bool setInstant(double instant) {
    // Checked before ICU sees the number, so NaN, infinities and instants out of range never reach
    // the calendar.
    if (!isCalendarRepresentable(instant)) return false;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(instant * 1000.0, status);
    return U_SUCCESS(status);
  }
  std::optional<double> instant() {
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return millis / 1000.0;
  }
  int field(UCalendarDateFields f, UErrorCode& status) { return calendar->get(f, status); }
};

Calendar::Calendar(Identifier identifier, std::string_view timeZoneIdentifier)
    : identifier_(identifier), impl_(std::make_unique<Impl>()) {
  timeZoneIdentifier_ = timeZoneIdentifierOrDevice(timeZoneIdentifier);
  // A device zone that ICU does not know either gives ICU's unknown zone (UTC).
  icu::TimeZone* zone =
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZoneIdentifier_));
  UErrorCode status = U_ZERO_ERROR;
  if (identifier == Identifier::chinese) {
    impl_->calendar.reset(icu::Calendar::createInstance(zone, icu::Locale("en_US@calendar=chinese"), status));
  } else {
    impl_->calendar.reset(new icu::GregorianCalendar(zone, icu::Locale("en_US"), status));
  }
  if (U_FAILURE(status) || !impl_->calendar) {
    // ICU data is part of the library; failing here means a broken install.
    std::abort();
  }
  // Lenient mode is what lets date() roll fields over, and ICU honours the choice for skipped wall
  // times only in this mode.
  impl_->calendar->setLenient(true);
  impl_->calendar->setFirstDayOfWeek(UCAL_SUNDAY);
  impl_->calendar->setMinimalDaysInFirstWeek(1);
  // When clocks go back and 01:30 happens twice, the first one is meant. When they go forward from
  // 02:00 to 03:00, 02:30 becomes 03:00.
  impl_->calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  impl_->calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
}

Calendar::Calendar(const Calendar& other)
    : identifier_(other.identifier_),
      timeZoneIdentifier_(other.timeZoneIdentifier_),
      impl_(std::make_unique<Impl>()) {
  // The clone carries the zone, the first weekday and the wall time options along, so none of them
  // is set again.
  impl_->calendar.reset(other.impl_->calendar->clone());
}

Calendar& Calendar::operator=(const Calendar& other) {
  // Copies first and then moves the copy in, so a copy that throws leaves this calendar as it was.
  if (this != &other) *this = Calendar(other);
  return *this;
}

// Defaulted here because destroying Impl needs its full definition. A calendar that was moved from
// has no Impl and must be assigned to before it calculates again.
Calendar::Calendar(Calendar&& other) noexcept = default;
Calendar& Calendar::operator=(Calendar&& other) noexcept = default;
Calendar::~Calendar() = default;

int Calendar::firstWeekday() const { return static_cast<int>(impl_->calendar->getFirstDayOfWeek()); }

void Calendar::setFirstWeekday(int weekday) {
  // A number outside 1 to 7 leaves the current setting in place.
  if (weekday < 1 || weekday > 7) return;
  impl_->calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(weekday));
}

std::optional<DateComponents> Calendar::components(double instant) const {
  if (!impl_->setInstant(instant)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  DateComponents parts;
  parts.era = impl_->field(UCAL_ERA, status);
  parts.year = impl_->field(UCAL_YEAR, status);
  // ICU counts months from 0, so its 11 becomes 12 for December. Its weekdays already start at 1
  // for Sunday and need no shift.
  parts.month = impl_->field(UCAL_MONTH, status) + 1;
  parts.day = impl_->field(UCAL_DATE, status);
  parts.hour = impl_->field(UCAL_HOUR_OF_DAY, status);
  parts.minute = impl_->field(UCAL_MINUTE, status);
  parts.second = impl_->field(UCAL_SECOND, status);
  parts.weekday = impl_->field(UCAL_DAY_OF_WEEK, status);
  if (identifier_ == Identifier::chinese) parts.isLeapMonth = impl_->field(UCAL_IS_LEAP_MONTH, status) != 0;
  // One check is enough for all the fields: ICU calls do nothing once the status holds a failure.
  if (U_FAILURE(status)) return std::nullopt;
  return parts;
}

// Takes the date apart and rebuilds it with a zero time, rather than subtracting hours, because a
// day with a clock change is not 24 hours long. In UTC, 90000 gives 86400.
std::optional<double> Calendar::startOfDay(double instant) const {
  if (!impl_->setInstant(instant)) return std::nullopt;
  auto& calendar = *impl_->calendar;
  UErrorCode status = U_ZERO_ERROR;
  // The year alone is ambiguous: year 44 exists both BC and AD, and Chinese years repeat in cycles
  // of 60. The leap flag likewise separates a leap month from the regular month with the same
  // number.
  const int era = calendar.get(UCAL_ERA, status);
  const int year = calendar.get(UCAL_YEAR, status);
  const int month = calendar.get(UCAL_MONTH, status);
  const int leap = identifier_ == Identifier::chinese ? calendar.get(UCAL_IS_LEAP_MONTH, status) : 0;
  const int day = calendar.get(UCAL_DATE, status);
  if (U_FAILURE(status)) return std::nullopt;
  // Drops all the fields computed for the old instant, so that only those set below decide the
  // result.
  calendar.clear();
  calendar.set(UCAL_ERA, era);
  calendar.set(UCAL_YEAR, year);
  calendar.set(UCAL_MONTH, month);
  if (identifier_ == Identifier::chinese) calendar.set(UCAL_IS_LEAP_MONTH, leap);
  calendar.set(UCAL_DATE, day);
  calendar.set(UCAL_HOUR_OF_DAY, 0);
  calendar.set(UCAL_MINUTE, 0);
  calendar.set(UCAL_SECOND, 0);
  calendar.set(UCAL_MILLISECOND, 0);
  return impl_->instant();
}

std::optional<double> Calendar::date(int year, int month, int day, int hour, int minute, int second) const {
  auto& calendar = *impl_->calendar;
  calendar.clear();
  calendar.set(UCAL_EXTENDED_YEAR, year);
  // Back to ICU's months from 0: month 13 becomes 12, which is January of the next year.
  calendar.set(UCAL_MONTH, month - 1);
  calendar.set(UCAL_DATE, day);
  calendar.set(UCAL_HOUR_OF_DAY, hour);
  calendar.set(UCAL_MINUTE, minute);
  calendar.set(UCAL_SECOND, second);
  calendar.set(UCAL_MILLISECOND, 0);
  return impl_->instant();
}

std::optional<double> Calendar::dateByAdding(CalendarUnit unit, int value, double instant) const {
  if (!impl_->setInstant(instant)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // ICU pins a day that the target month lacks: January 31 plus one month is the last day of
  // February.
  impl_->calendar->add(fieldFor(unit), value, status);
  if (U_FAILURE(status)) return std::nullopt;
  return impl_->instant();
}

std::optional<int> Calendar::daysInMonth(double instant) const {
  if (!impl_->setInstant(instant)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // The maximum for this very month, not for months in general: 29 for an instant in February
  // 2024.
  const int days = impl_->calendar->getActualMaximum(UCAL_DATE, status);
  if (U_FAILURE(status)) return std::nullopt;
  return days;
}

bool Calendar::isDateInSameDay(double a, double b) const {
  const auto first = startOfDay(a);
  const auto second = startOfDay(b);
  // Exact comparison works because both values are rebuilt from the same fields when the day is
  // the same. If either instant has no start of day the answer is false, even when a equals b.
  return first && second && *first == *second;
}

}  // namespace platform::foundation
