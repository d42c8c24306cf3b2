/*
 * Turns the process's arguments into one handler call and the handler's result into an exit
 * status. run takes the first argument as the request's name, looks it up in kRequests and hands
 * the handler a Request that borrows the caller's vectors, streams and task context. kinds and
 * perform are answered here; the other handlers unpack the Request and forward it to the functions
 * in namespace requests. main prepares a real process for run: signal cancellation and ending at
 * the answer must both be set up before the handler starts.
 */
#include "platform/widgetkit/widget_bundle.h"

#include <cstdlib>
#include <iostream>
#include <span>
#include <string_view>
#include <utility>

#include "platform/foundation/extension_main.h"
#include "platform/foundation/json_value.h"
#include "platform/foundation/signal_cancellation.h"
#include "platform/foundation/utf8.h"
#include "platform/widgetkit/widget_requests.h"

namespace platform::widgetkit {
namespace {

using platform::foundation::JSONValue;

// One request: its arguments after the request's name, and what it runs against.
struct Request {
  // The references and the span point at what the caller of run owns, so a Request must not
  // outlive that call.
  const std::vector<WidgetDeclaration>& widgets;
  const std::vector<intents::ActionIntentType>& intents;
  const std::vector<intents::ConfigurationIntentDescriptor>& configurationIntents;
  // For the process arguments "perform X --parameters {}" this spans X, --parameters and {}.
  std::span<const std::string> arguments;
  std::ostream& out;
  std::ostream& err;
  const foundation::TaskContext& context;
};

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
  // A widget without an intent leaves the key out instead of writing null.
  if (widget.configurationIntent) object.emplace("configurationIntent", *widget.configurationIntent);
  return object;
}

// A malformed request: one line on standard error, whatever the text holds.
int usage(std::ostream& err, std::string_view text) {
  err << foundation::oneLine(text) << '\n';
  return kExitUsage;
}

// Reads the declarations alone and runs no provider, so a widget still without one is listed too.
// With no widgets the answer is {"kinds":[]}.
int answerKinds(const Request& request) {
  if (!request.arguments.empty()) return usage(request.err, "kinds takes no arguments");
  JSONValue::Array kinds;
  for (const auto& widget : request.widgets) kinds.push_back(describe(widget));
  return requests::writeAnswer(request.out, request.err,
                               JSONValue::Object{{"kinds", std::move(kinds)}});
}

// perform INTENT --parameters JSON: {"ok":true}, or {"error":...} with the
// intent's message (exit 1); cancelled: exit 130.
int answerPerform(const Request& request) {
  const auto& arguments = request.arguments;
  // The option's place is fixed: the intent comes first, then --parameters, then the JSON.
  if (arguments.size() != 3 || arguments[1] != "--parameters") {
    return usage(request.err, "usage: perform INTENT --parameters JSON");
  }
  const intents::ActionIntentType* intent = nullptr;
  for (const auto& candidate : request.intents) {
    // The search goes on after a match, so the last intent of a repeated name is the one
    // performed.
    if (candidate.name() == arguments[0]) intent = &candidate;
  }
  if (intent == nullptr) return usage(request.err, "unknown intent: " + arguments[0]);
  const auto parameters = JSONValue::parse(arguments[2]);
  if (!parameters) return usage(request.err, "--parameters is not valid JSON");

  // Handlers are tried from top to bottom, so std::exception has to stay last: further up it would
  // take any of the other types that derive from it.
  try {
    intent->perform(*parameters, request.context);
  } catch (const intents::IntentParameterError& error) {
    // Parameters the intent rejects count as a malformed request: a line on standard error and no
    // JSON answer.
    return usage(request.err, error.what());
  } catch (const foundation::CancellationError&) {
    // A cancelled intent writes nothing to either stream; the exit status alone tells the service.
    return kExitCancelled;
  } catch (const foundation::LocalizedError& error) {
    return requests::writeAnswer(request.out, request.err,
                                 JSONValue::Object{{"error", error.description()}}, kExitFailure);
  } catch (const std::exception& error) {
    return requests::writeAnswer(request.out, request.err,
                                 JSONValue::Object{{"error", error.what()}}, kExitFailure);
  }
  return requests::writeAnswer(request.out, request.err, JSONValue::Object{{"ok", true}});
}

// The requests about timelines and configurations (widget_requests.h).
std::vector<std::string> argumentsOf(const Request& request) {
  // Copies the strings, because the functions in requests take a vector and not a span.
  return {request.arguments.begin(), request.arguments.end()};
}
// The name is a template argument so that each instance is a plain function that fits the pointer
// type in kRequests; a lambda capturing the name would not convert to it.
template <const char* kName>
int answerTimeline(const Request& request) {
  return requests::timeline(kName, request.widgets, argumentsOf(request), request.out, request.err, request.context);
}
// Named arrays with static storage, since a string literal cannot be a template argument itself.
constexpr char kPlaceholder[] = "placeholder";
constexpr char kSnapshot[] = "snapshot";
constexpr char kTimeline[] = "timeline";
// Unlike the other forwarding handlers, this one also passes the intents that no widget uses.
int answerConfiguration(const Request& request) {
  return requests::configuration(request.widgets, request.configurationIntents,
                                 argumentsOf(request), request.out, request.err);
}
int answerEntities(const Request& request) {
  return requests::entities(request.widgets, argumentsOf(request), request.out, request.err);
}
int answerRender(const Request& request) {
  return requests::render(request.widgets, argumentsOf(request), request.out, request.err, request.context);
}
int answerTap(const Request& request) {
  return requests::tap(request.widgets, argumentsOf(request), request.out, request.err,
                       request.context);
}

// The requests the bundle answers, by name.
constexpr std::pair<std::string_view, int (*)(const Request&)> kRequests[] = {
    {"kinds", answerKinds},
    {"perform", answerPerform},
    {"placeholder", answerTimeline<kPlaceholder>},
    {"snapshot", answerTimeline<kSnapshot>},
    {"timeline", answerTimeline<kTimeline>},
    {"configuration", answerConfiguration},
    {"entities", answerEntities},
    {"render", answerRender},
    {"tap", answerTap},
};

}  // namespace

void WidgetBundle::main(
    const std::vector<WidgetDeclaration>& widgets,
    const std::vector<intents::ActionIntentType>& intents,
    const std::vector<intents::ConfigurationIntentDescriptor>& configurationIntents) {
  foundation::TaskContext context;
  // Set before run, so that a signal arriving during the request reaches the context the handler
  // is given.
  context.cancellation = foundation::cancellationBySignals();
  // An answer ends the process where it is written; a request that gives
  // none (a malformed or cancelled one) ends it here. Either way the kernel
  // frees what the request built.
  requests::endProcessOnAnswer();
  const int status = run(widgets, intents, platform::foundation::processArguments(), std::cout,
                         std::cerr, context, configurationIntents);
  // std::_Exit flushes no stream and runs no destructors, so standard output is flushed and
  // checked first, which may replace the status.
  std::_Exit(requests::checkedStandardOutput(status));
}

// Takes the first name in kRequests that matches exactly. For {"timeline", "--kind", "clock"} it
// calls answerTimeline<kTimeline> with {"--kind", "clock"}. An empty list and an unknown name are
// both usage errors.
int WidgetBundle::run(
    const std::vector<WidgetDeclaration>& widgets,
    const std::vector<intents::ActionIntentType>& intents,
    const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
    const foundation::TaskContext& context,
    const std::vector<intents::ConfigurationIntentDescriptor>& configurationIntents) {
  if (arguments.empty()) return usage(err, "missing request (kinds, perform)");
  const auto& name = arguments.front();
  for (const auto& [requestName, handler] : kRequests) {
    if (requestName == name) {
      return handler(Request{widgets, intents, configurationIntents,
                             std::span(arguments).subspan(1), out, err, context});
    }
  }
  return usage(err, "unknown request: " + name);
}

}  // namespace platform::widgetkit
