#include "platform/foundation/unicode_text.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace platform::foundation {
namespace {

bool fitsICU(std::string_view text) {
  return text.size() <= static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
}

// Calls visit(scalar) for every scalar; false when the text is not valid UTF-8
// or visit asks to stop by returning false.
template <class Visit>
bool forEachScalar(std::string_view text, Visit&& visit) {
  if (!fitsICU(text)) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t offset = 0;
  while (offset < length) {
    UChar32 scalar = 0;
    U8_NEXT(bytes, offset, length, scalar);
    if (scalar < 0) return false;
    if (!visit(scalar)) return false;
  }
  return true;
}

}  // namespace

bool isValidUTF8(std::string_view text) {
  return forEachScalar(text, [](UChar32) { return true; });
}

std::optional<std::size_t> characterCount(std::string_view text) {
  if (!isValidUTF8(text)) return std::nullopt;
  if (text.empty()) return 0;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, decltype(&utext_close)> utext(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
  if (U_FAILURE(status)) return std::nullopt;
  std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !breaks) return std::nullopt;
  breaks->setText(utext.get(), status);
  if (U_FAILURE(status)) return std::nullopt;
  std::size_t count = 0;
  breaks->first();
  while (breaks->next() != icu::BreakIterator::DONE) ++count;
  return count;
}

bool containsControlOrFormatCharacter(std::string_view text) {
  const bool clean = forEachScalar(text, [](UChar32 scalar) {
    const auto category = u_charType(scalar);
    return category != U_CONTROL_CHAR && category != U_FORMAT_CHAR;
  });
  return !clean;
}

}  // namespace platform::foundation
