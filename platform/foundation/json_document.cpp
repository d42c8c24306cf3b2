#include "platform/foundation/json_document.h"

#include <simdjson.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace platform::foundation {
namespace {

constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Characters that may continue a bare token (a number or a literal).
constexpr std::array<bool, 256> kTokenCharacters = [] {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (const char c : {'+', '-', '.'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool isTokenCharacter(char c) {
  return kTokenCharacters[static_cast<unsigned char>(c)];
}

// A whole number as JSON writes it (an optional minus, then 0 or digits
// without a leading zero) that lies outside the signed 64-bit range.
bool isWideInteger(std::string_view token) {
  const bool negative = !token.empty() && token.front() == '-';
  if (negative) token.remove_prefix(1);
  if (token.empty() || token.front() == '0') return false;
  for (const char c : token) {
    if (!isDigit(c)) return false;
  }
  // Same length: digit strings compare as their numbers do.
  const std::string_view limit = negative ? "9223372036854775808" : "9223372036854775807";
  return token.size() > limit.size() || (token.size() == limit.size() && token > limit);
}

// Where the string that opens at `open` closes (a quote after an even run of
// backslashes), or the end of the text. Found with memchr: strings are most
// of a document.
std::size_t stringEnd(std::string_view text, std::size_t open) {
  std::size_t at = open + 1;
  while (at < text.size()) {
    const auto* quote =
        static_cast<const char*>(std::memchr(text.data() + at, '"', text.size() - at));
    if (quote == nullptr) break;
    at = static_cast<std::size_t>(quote - text.data());
    std::size_t backslashes = 0;
    while (at - backslashes > open + 1 && text[at - backslashes - 1] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return at;
    ++at;
  }
  return text.size();
}

// The document with ".0" after every whole number that is too wide for 64
// bits; nothing when it has none, so that the parser's refusal stands. Only
// characters outside strings are looked at; a document that is not JSON
// stays not JSON, since nothing but those numbers changes.
std::optional<std::string> widenedIntegers(std::string_view text) {
  std::string widened;
  bool changed = false;
  std::size_t copied = 0;  // text before this offset is in `widened` already
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      i = stringEnd(text, i) + 1;
      continue;
    }
    if (!isTokenCharacter(c)) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && isTokenCharacter(text[i])) ++i;
    if (isWideInteger(text.substr(start, i - start))) {
      if (!changed) widened.reserve(text.size() + 64);
      widened.append(text.substr(copied, i - copied));
      widened.append(".0");
      copied = i;
      changed = true;
    }
  }
  if (!changed) return std::nullopt;
  widened.append(text.substr(copied));
  return widened;
}

simdjson::error_code parseOnce(simdjson::dom::parser& parser, std::string_view text, bool padded,
                               simdjson::dom::element& root) {
  if (const auto error = parser.allocate(text.size(), kMaxJSONDepth); error != simdjson::SUCCESS)
    return error;
  return parser.parse(text.data(), text.size(), /*realloc_if_needed=*/!padded).get(root);
}

}  // namespace

std::size_t jsonPadding() {
  return simdjson::SIMDJSON_PADDING;
}

bool parseJSONDocument(simdjson::dom::parser& parser, std::string_view text, bool padded,
                       simdjson::dom::element& root) {
  const auto error = parseOnce(parser, text, padded, root);
  if (error == simdjson::SUCCESS) return true;
  if (error != simdjson::NUMBER_ERROR) return false;
  const auto widened = widenedIntegers(text);
  return widened && parseOnce(parser, *widened, /*padded=*/false, root) == simdjson::SUCCESS;
}

}  // namespace platform::foundation
