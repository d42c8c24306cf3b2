#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::foundation {

struct URLQueryItem {
  std::string name;
  std::string value;
};

// Builds "scheme://host/path?name=value&..." from its parts. Every byte of a
// query name or value outside the unreserved set (letters, digits, "-", ".",
// "_", "~") is percent-encoded, so no value can add or change query items.
struct URLComponents {
  std::string scheme;
  std::string host;
  std::string path;  // empty or starting with "/"
  std::vector<URLQueryItem> queryItems;

  // Nothing when the parts do not form a URL: an invalid scheme, a host that
  // is not a plain registered name, or a path that does not start with "/".
  std::optional<std::string> string() const;
};

// ALPHA *( ALPHA / DIGIT / "+" / "-" / "." )
bool isValidURLScheme(std::string_view scheme);
std::string percentEncodeQueryComponent(std::string_view text);

}  // namespace platform::foundation
