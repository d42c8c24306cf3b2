#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/foundation/task_context.h"
#include "platform/intents/action_intent.h"
#include "platform/intents/configuration_intent.h"
#include "platform/widgetkit/exit_status.h"
#include "platform/widgetkit/widget_declaration.h"

namespace platform::widgetkit {

// The host side of a widget bundle: answers one request of the widget service
// (the process's arguments) with JSON on standard output.
class WidgetBundle {
 public:
  // Answers the request and ends the process with its exit status, as a
  // bundle's main does. The first SIGINT or SIGTERM cancels the request (its
  // waits end at once); a second one ends the process. An answer that cannot
  // be written to standard output ends it with kExitOutputFailed.
  // `configurationIntents` are configuration intents that no widget uses,
  // which the configuration request can still describe.
  [[noreturn]] static void main(
      const std::vector<WidgetDeclaration>& widgets,
      const std::vector<intents::ActionIntentType>& intents = {},
      const std::vector<intents::ConfigurationIntentDescriptor>& configurationIntents = {});

  static int run(
      const std::vector<WidgetDeclaration>& widgets,
      const std::vector<intents::ActionIntentType>& intents,
      const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
      const foundation::TaskContext& context,
      const std::vector<intents::ConfigurationIntentDescriptor>& configurationIntents = {});
  static int run(const std::vector<WidgetDeclaration>& widgets, const std::vector<std::string>& arguments,
                 std::ostream& out, std::ostream& err) {
    return run(widgets, {}, arguments, out, err, foundation::TaskContext{});
  }
};

}  // namespace platform::widgetkit
