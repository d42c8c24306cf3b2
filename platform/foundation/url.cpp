/*
 * Assembles a URL from its parts. Scheme, host and path are checked against fixed character sets
 * and refused if they break them, while query names and values are escaped instead, so they cannot
 * make the build fail.
 */
#include "platform/foundation/url.h"

namespace platform::foundation {
namespace {

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

bool isPathCharacter(char c) {
  // pchar without percent-escapes, plus "/": what our own fixed paths use.
  constexpr std::string_view extra = "/!$&'()*+,;=:@";
  // "%" is in neither set, so a path that is already percent-encoded is refused.
  return isUnreserved(c) || extra.find(c) != std::string_view::npos;
}

}  // namespace

bool isValidURLScheme(std::string_view scheme) {
  if (scheme.empty() || !isAlpha(scheme.front())) return false;
  for (const char c : scheme) {
    if (!(isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.')) return false;
  }
  return true;
}

std::string percentEncodeQueryComponent(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (isUnreserved(c)) {
      out.push_back(c);
    } else {
      // Unsigned, so that bytes above 0x7F index the table correctly: 0xC3 becomes "%C3".
      const auto byte = static_cast<unsigned char>(c);
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

std::optional<std::string> URLComponents::string() const {
  if (!isValidURLScheme(scheme)) return std::nullopt;
  for (const char c : host) {
    if (!isUnreserved(c)) return std::nullopt;
  }
  if (!path.empty() && path.front() != '/') return std::nullopt;
  for (const char c : path) {
    if (!isPathCharacter(c)) return std::nullopt;
  }
  std::string url = scheme + "://" + host + path;
  for (std::size_t i = 0; i < queryItems.size(); ++i) {
    // Items a=1 and b="x y" give "?a=1&b=x%20y"; an empty value still gets its "=".
    url += i == 0 ? '?' : '&';
    url += percentEncodeQueryComponent(queryItems[i].name);
    url += '=';
    url += percentEncodeQueryComponent(queryItems[i].value);
  }
  return url;
}

}  // namespace platform::foundation
