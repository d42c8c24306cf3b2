/*
 * Turns instants into text for a locale and a time zone. The constructor has ICU choose the
 * pattern that best suits the requested fields in that locale, builds the format from it and keeps
 * the pattern as UTF-8; string() then only runs that format.
 */
#include "platform/foundation/date_formatter.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <stdexcept>

#include "platform/foundation/calendar.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/time_zone.h"

namespace platform::foundation {

struct DateFormatter::Impl {
  std::unique_ptr<icu::SimpleDateFormat> format;
};

DateFormatter::DateFormatter(std::string_view skeleton, std::string_view localeIdentifier,
                             std::string_view timeZoneIdentifier)
    : impl_(std::make_unique<Impl>()) {
  const icu::Locale locale(resolvedLocaleIdentifier(localeIdentifier).c_str());
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  const auto fields = icu::UnicodeString::fromUTF8(
      icu::StringPiece(skeleton.data(), static_cast<int32_t>(skeleton.size())));
  icu::UnicodeString pattern;
  // The generator may be null after a failure, so each step runs only while the status is good.
  if (U_SUCCESS(status)) pattern = generator->getBestPattern(fields, status);
  if (U_SUCCESS(status)) {
    impl_->format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  }
  if (U_FAILURE(status) || !impl_->format) {
    // ICU's data is part of the library: only a broken install gets here.
    throw std::runtime_error(std::string("cannot format dates: ") + u_errorName(status));
  }
  // The format takes ownership of the zone, which replaces the default zone it was built with.
  impl_->format->adoptTimeZone(icu::TimeZone::createTimeZone(
      icu::UnicodeString::fromUTF8(timeZoneIdentifierOrDevice(timeZoneIdentifier))));
  pattern.toUTF8String(pattern_);
}

// Defaulted here, where Impl is complete. A formatter that was moved from has no format left to
// use.
DateFormatter::DateFormatter(DateFormatter&& other) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&& other) noexcept = default;
DateFormatter::~DateFormatter() = default;

std::string DateFormatter::string(double instant) const {
  // An instant that is out of range or not finite gives an empty text rather than an error.
  if (!isCalendarRepresentable(instant)) return {};
  icu::UnicodeString text;
  impl_->format->format(instant * 1000.0, text);
  std::string result;
  text.toUTF8String(result);
  return result;
}

}  // namespace platform::foundation
