#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::widgetd {

// The longest link a tap may open, in bytes.
constexpr std::size_t kLongestTapLink = 4096;

// Why a tap's link cannot be opened, as words that follow "the link"
// ("has no scheme", "holds a control character"); nothing when it is a URL
// the host application may be started with as its only argument: a scheme (a
// letter, then letters, digits, "+", "-" or "."), ":", then valid UTF-8
// without control characters (C0, DEL, C1), at most kLongestTapLink bytes.
// Such a link never starts with "-", so no program takes it for an option.
std::optional<std::string> tapLinkProblem(std::string_view link);

}  // namespace platform::widgetd
