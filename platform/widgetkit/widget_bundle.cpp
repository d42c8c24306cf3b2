#include "platform/widgetkit/widget_bundle.h"

#include <cstdlib>
#include <iostream>

#include "platform/foundation/extension_main.h"
#include "platform/foundation/json_value.h"
#include "platform/widgetkit/widget_requests.h"

namespace platform::widgetkit {
namespace {

using platform::foundation::JSONValue;

JSONValue describe(const WidgetDeclaration& widget) {
  JSONValue::Array families;
  for (const auto family : widget.supportedFamilies) families.emplace_back(std::string(familyName(family)));
  JSONValue::Object object{
      {"kind", widget.kind},
      {"displayName", widget.displayName},
      {"description", widget.description},
      {"families", std::move(families)},
      {"contentMarginsDisabled", widget.contentMarginsDisabled},
  };
  if (widget.configurationIntent) object.emplace("configurationIntent", *widget.configurationIntent);
  return object;
}

int answer(std::ostream& out, std::ostream& err, const JSONValue& value) {
  const auto text = value.dump();
  if (!text) {
    err << "answer cannot be written as JSON\n";
    return kExitFailure;
  }
  out << *text << '\n';
  return kExitSuccess;
}

}  // namespace

void WidgetBundle::main(const std::vector<WidgetDeclaration>& widgets) {
  const int status = run(widgets, platform::foundation::processArguments(), std::cout, std::cerr);
  std::cout.flush();
  std::exit(status);
}

int WidgetBundle::run(const std::vector<WidgetDeclaration>& widgets, const std::vector<std::string>& arguments,
                      std::ostream& out, std::ostream& err) {
  if (arguments.empty()) {
    err << "missing request (kinds)\n";
    return kExitUsage;
  }
  const auto& request = arguments.front();
  if (request == "kinds") {
    if (arguments.size() != 1) {
      err << "kinds takes no arguments\n";
      return kExitUsage;
    }
    JSONValue::Array kinds;
    for (const auto& widget : widgets) kinds.push_back(describe(widget));
    return answer(out, err, JSONValue::Object{{"kinds", std::move(kinds)}});
  }
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (request == "placeholder" || request == "snapshot" || request == "timeline") {
    return requests::timeline(request, widgets, rest, out, err);
  }
  if (request == "configuration") return requests::configuration(widgets, rest, out, err);
  if (request == "entities") return requests::entities(widgets, rest, out, err);
  if (request == "render") return requests::render(widgets, rest, out, err);
  err << "unknown request: " << request << '\n';
  return kExitUsage;
}

}  // namespace platform::widgetkit
