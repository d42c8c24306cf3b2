#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform::foundation {

// Dates as a locale writes them, from a skeleton of the fields to show: ICU
// picks the locale's pattern for it, with the locale's order, separators and
// calendar. "MMdd" is month and day as two digits ("03/10" in zh_CN,
// "10.03." in de); "yMMMM" the year and the month's full name ("2025年3月",
// "March 2025").
//
// The locale is resolved as resolvedLocaleIdentifier does (empty: the
// device's; unknown to ICU: the root locale) and the zone as
// timeZoneIdentifierOrDevice does, so any identifiers give a formatter. One
// value must not be used from two threads at once.
class DateFormatter {
 public:
  DateFormatter(std::string_view skeleton, std::string_view localeIdentifier,
                std::string_view timeZoneIdentifier);
  DateFormatter(DateFormatter&& other) noexcept;
  DateFormatter& operator=(DateFormatter&& other) noexcept;
  ~DateFormatter();

  // The pattern ICU chose for the skeleton (for example "MM/dd").
  const std::string& pattern() const { return pattern_; }
  // Instants are seconds since 1970; one that is not finite or lies outside
  // the calendar's range gives the empty text.
  std::string string(double instant) const;

 private:
  struct Impl;
  std::string pattern_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::foundation
