#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/foundation/json_value.h"
#include "platform/foundation/task_context.h"
#include "platform/intents/configuration_intent.h"
#include "platform/widgetkit/widget_declaration.h"

namespace platform::widgetkit::requests {

// The widget service's requests about timelines and configurations. Each
// takes the arguments after the request's name and returns the exit status.

// placeholder | snapshot | timeline --kind K --family F [--preview] [--configuration JSON]
// The provider runs as the request's task: cancelling it ends the provider's
// waits, and the answer is still written.
int timeline(const std::string& request, const std::vector<WidgetDeclaration>& widgets,
             const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             const foundation::TaskContext& task);
// configuration KIND [--family F] [--configuration JSON]
// configuration INTENT [--configuration JSON]: a configuration intent that
// no widget uses (one of `standaloneIntents`), described alike.
int configuration(const std::vector<WidgetDeclaration>& widgets,
                  const std::vector<intents::ConfigurationIntentDescriptor>& standaloneIntents,
                  const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
// entities QUERY (--suggested | --default | --ids JSON)
int entities(const std::vector<WidgetDeclaration>& widgets, const std::vector<std::string>& arguments,
             std::ostream& out, std::ostream& err);
// render [placeholder|snapshot|timeline] --kind K --family F [--preview] [--configuration JSON]
//        [--entry N] [--color-scheme light|dark] [--rendering-mode fullColor|accented|vibrant]
//        [--locale ID] [--redacted] --out FILE
// Draws entry N (default 0) of that answer (default timeline) with the
// widget's content into FILE (.png, .svg, or .json for the laid-out tree)
// and answers {"entry":{...},"out":FILE}. Dates are shown in the device's
// time zone and locale (--locale names another; one ICU does not know is
// its root locale); --redacted hides privacy-sensitive content as a locked
// screen does. A widget without content is refused (exit 1).
int render(const std::vector<WidgetDeclaration>& widgets, const std::vector<std::string>& arguments, std::ostream& out,
           std::ostream& err, const foundation::TaskContext& task);
// tap with the options of render but --out, and --at X,Y (points, finite):
// what a tap there on that entry runs, {"link":URL} (a link, or the
// widget's URL), {"intent":{"type":...,"parameters":{...}}} (a button's or
// a toggle's intent), or {} (nothing, or outside the widget).
int tap(const std::vector<WidgetDeclaration>& widgets, const std::vector<std::string>& arguments,
        std::ostream& out, std::ostream& err, const foundation::TaskContext& task);

// Writes one JSON answer line; fails when the value cannot be written as JSON.
int writeAnswer(std::ostream& out, std::ostream& err, const foundation::JSONValue& value);

}  // namespace platform::widgetkit::requests
