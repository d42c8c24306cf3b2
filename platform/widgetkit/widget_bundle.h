#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/widgetkit/widget_declaration.h"

namespace platform::widgetkit {

// Exit statuses of a request.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;    // the request ran and failed
inline constexpr int kExitUsage = 64;     // the request itself is malformed
inline constexpr int kExitCancelled = 130;

// The host side of a widget bundle: answers one request of the widget service
// (the process's arguments) with JSON on standard output.
class WidgetBundle {
 public:
  // Answers the request and ends the process with its exit status, as a
  // bundle's main does.
  [[noreturn]] static void main(const std::vector<WidgetDeclaration>& widgets);
  static int run(const std::vector<WidgetDeclaration>& widgets, const std::vector<std::string>& arguments,
                 std::ostream& out, std::ostream& err);
};

}  // namespace platform::widgetkit
