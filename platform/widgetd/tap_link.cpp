/*
 * Runs a link through checks that stop at the first failure, so their order decides which problem
 * is told when several apply.
 */
#include "platform/widgetd/tap_link.h"

#include "platform/foundation/utf8.h"
#include "platform/foundation/url.h"

namespace platform::widgetd {

std::optional<std::string> tapLinkProblem(std::string_view link) {
  if (link.empty()) return "is empty";
  if (link.size() > kLongestTapLink)
    return "is longer than " + std::to_string(kLongestTapLink) + " bytes";
  if (link.front() == '-') return "starts with \"-\"";
  if (!foundation::isValidUTF8(link)) return "is not UTF-8";
  for (std::size_t i = 0; i < link.size(); ++i) {
    const auto byte = static_cast<unsigned char>(link[i]);
    // UTF-8 spells C1 (U+0080 to U+009F) as c2 80 to c2 9f: c2 85 is refused, c2 a9 passes.
    const bool c1 = byte == 0xc2 && i + 1 < link.size() &&
                    static_cast<unsigned char>(link[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(link[i + 1]) <= 0x9f;
    if (byte < 0x20 || byte == 0x7f || c1) return "holds a control character";
  }
  const auto colon = link.find(':');
  // Without the npos test, substr would hand over a colonless link whole, and "mailto" could count
  // as a scheme.
  if (colon == std::string_view::npos || !foundation::isValidURLScheme(link.substr(0, colon)))
    return "has no scheme";
  return std::nullopt;
}

}  // namespace platform::widgetd
