#include "platform/foundation/locale.h"

#include <unicode/locid.h>
#include <unicode/ures.h>

#include <cstdlib>

namespace platform::foundation {
namespace {

constexpr std::string_view kPOSIXLocale = "en_US_POSIX";
constexpr std::string_view kRootLocale = "root";

// ICU reads no locale name longer than this; a longer one is no locale.
constexpr std::size_t kMaxLocaleLength = 156;

const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// ICU's own data, not the device's locale, when it has none for the locale:
// opening a bundle falls back to the default locale only when neither the
// locale nor its language has data.
bool hasData(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* bundle = ures_open(nullptr, locale.getName(), &status);
  const bool found = U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING;
  ures_close(bundle);
  return found;
}

}  // namespace

std::string deviceLocaleIdentifier() {
  // The order in which POSIX picks the locale of dates and times.
  const char* value = variable("LC_ALL");
  if (value == nullptr) value = variable("LC_TIME");
  if (value == nullptr) value = variable("LANG");
  if (value == nullptr) return std::string(kPOSIXLocale);
  const std::string_view name(value);
  const std::string_view language = name.substr(0, name.find_first_of(".@"));
  if (language == "C" || language == "POSIX") return std::string(kPOSIXLocale);
  return resolvedLocaleIdentifier(name);
}

std::string resolvedLocaleIdentifier(std::string_view identifier) {
  if (identifier.empty()) return deviceLocaleIdentifier();
  if (identifier.size() > kMaxLocaleLength || identifier.find('\0') != std::string_view::npos) {
    return std::string(kRootLocale);
  }
  const icu::Locale locale = icu::Locale::createCanonical(std::string(identifier).c_str());
  if (locale.isBogus() || *locale.getName() == '\0' || !hasData(locale)) {
    return std::string(kRootLocale);
  }
  return locale.getName();
}

}  // namespace platform::foundation
