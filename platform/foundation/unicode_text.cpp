/*
 * Counts, cuts and screens UTF-8 text with ICU. Counting and cutting check the encoding first,
 * then walk grapheme boundaries with a break iterator opened for that one call. Screening decodes
 * scalar by scalar and meets bad encoding on the way. If the iterator cannot be opened, the count
 * is nothing and the cut returns the whole text.
 */
#include "platform/foundation/unicode_text.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "platform/foundation/utf8.h"

namespace platform::foundation {
namespace {

bool fitsICU(std::string_view text) {
  return text.size() <= static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
}

// Calls visit(scalar) for every scalar; false when the text is not valid UTF-8
// or visit asks to stop by returning false.
template <class Visit>
bool forEachScalar(std::string_view text, Visit&& visit) {
  // Must come before the cast to int32_t, which could not hold a longer length.
  if (!fitsICU(text)) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t offset = 0;
  while (offset < length) {
    UChar32 scalar = 0;
    U8_NEXT(bytes, offset, length, scalar);
    // U8_NEXT reports an ill-formed sequence as a negative value.
    if (scalar < 0) return false;
    if (!visit(scalar)) return false;
  }
  return true;
}

// A character (grapheme cluster) break iterator over valid UTF-8 text.
struct CharacterBreaks {
  // Declared before the iterator, so destroyed after it. It refers to the caller's bytes, which
  // must outlive this object.
  std::unique_ptr<UText, decltype(&utext_close)> utext{nullptr, &utext_close};
  std::unique_ptr<icu::BreakIterator> breaks;

  static std::optional<CharacterBreaks> open(std::string_view text) {
    CharacterBreaks result;
    UErrorCode status = U_ZERO_ERROR;
    result.utext.reset(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    if (U_FAILURE(status)) return std::nullopt;
    result.breaks.reset(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !result.breaks) return std::nullopt;
    result.breaks->setText(result.utext.get(), status);
    if (U_FAILURE(status)) return std::nullopt;
    return result;
  }
};

}  // namespace

std::optional<std::size_t> characterCount(std::string_view text) {
  if (!isValidUTF8(text)) return std::nullopt;
  if (text.empty()) return 0;
  auto characters = CharacterBreaks::open(text);
  if (!characters) return std::nullopt;
  std::size_t count = 0;
  characters->breaks->first();
  while (characters->breaks->next() != icu::BreakIterator::DONE) ++count;
  return count;
}

std::string_view lastCharacters(std::string_view text, std::size_t count) {
  if (!isValidUTF8(text) || text.empty()) return text;
  auto characters = CharacterBreaks::open(text);
  if (!characters) return text;
  // Starts at the end and steps back one boundary per character: "abc" with count 2 goes 3, 2, 1
  // and gives "bc". A count of 0 gives an empty view.
  int32_t start = characters->breaks->last();
  for (std::size_t taken = 0; taken < count; ++taken) {
    const int32_t previous = characters->breaks->previous();
    if (previous == icu::BreakIterator::DONE) break;
    start = previous;
  }
  // Break offsets over UTF-8 text are byte offsets.
  return text.substr(static_cast<std::size_t>(start));
}

bool containsControlOrFormatCharacter(std::string_view text) {
  const bool clean = forEachScalar(text, [](UChar32 scalar) {
    const auto category = u_charType(scalar);
    return category != U_CONTROL_CHAR && category != U_FORMAT_CHAR;
  });
  // The walk also returns false for invalid UTF-8 and text too long for int32_t, so both count as
  // containing one.
  return !clean;
}

}  // namespace platform::foundation
