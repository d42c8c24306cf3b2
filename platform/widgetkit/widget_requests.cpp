/*
 * Answers the requests about timelines, configurations, entities and drawn widgets. Each request
 * function runs its body inside guarded, which turns a thrown error into one line on standard
 * error and an exit status. A body reads its arguments into Options, finds the widget or query,
 * runs it and hands the result to writeAnswer. render and tap share ViewRequest, whose constructor
 * checks the arguments and whose layOut then runs the provider and the layout. The flag
 * processEndsOnAnswer decides whether writeAnswer returns or ends the process, so nothing that
 * must happen may be placed after it.
 */
#include "platform/widgetkit/widget_requests.h"

#include <any>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string_view>

#include "platform/foundation/locale.h"
#include "platform/foundation/time_zone.h"
#include "platform/foundation/utf8.h"
#include "platform/ui/hit_testing.h"
#include "platform/ui/layout_json.h"
#include "platform/ui/widget_layout.h"
#include "platform/widgetkit/drawing_module.h"
#include "platform/widgetkit/widget_bundle.h"

namespace platform::widgetkit::requests {
namespace {

using foundation::JSONValue;

// Set once by a process that answers one request (endProcessOnAnswer).
std::atomic<bool> processEndsOnAnswer{false};

// A malformed request: reported on one line, exit status 64.
struct UsageError {
  // The struct has no std::exception base, so handlers for other error types let it pass up to
  // guarded, which gives it its own exit status.
  std::string message;
};

// Options of the form "--name value" and flags "--name"; every option at most once.
class Options {
 public:
  // `valued` and `flags` hold the accepted names with their dashes, and `first` skips leading
  // words. For {"clock", "--family", "small"} with first = 1, values_ becomes {"--family":
  // "small"}.
  Options(const std::vector<std::string>& arguments, std::size_t first, const std::set<std::string>& valued,
          const std::set<std::string>& flags) {
    for (std::size_t i = first; i < arguments.size(); ++i) {
      const auto& argument = arguments[i];
      if (valued.count(argument) != 0) {
        // The next argument is taken as the value whatever it looks like: in "--kind --preview"
        // the kind is "--preview".
        if (i + 1 >= arguments.size()) throw UsageError{argument + " needs a value"};
        // emplace keeps the earlier value and reports false when the name is already there, which
        // is how a repeat is noticed.
        if (!values_.emplace(argument, arguments[i + 1]).second) throw UsageError{argument + " is given twice"};
        // Steps over the value, which would otherwise be read as an argument of its own.
        ++i;
      } else if (flags.count(argument) != 0) {
        if (!flags_.insert(argument).second) throw UsageError{argument + " is given twice"};
      } else {
        throw UsageError{"unexpected argument: " + argument};
      }
    }
  }

  // Null means the option was not given; an empty value still gives a pointer. The pointer stays
  // good as long as this object, whose map does not change after construction.
  const std::string* value(const std::string& name) const {
    const auto found = values_.find(name);
    return found == values_.end() ? nullptr : &found->second;
  }
  // Asks only for presence: an empty value passes.
  const std::string& required(const std::string& name) const {
    const auto* found = value(name);
    if (!found) throw UsageError{name + " is required"};
    return *found;
  }
  bool flag(const std::string& name) const { return flags_.count(name) != 0; }

 private:
  std::map<std::string, std::string> values_;
  std::set<std::string> flags_;
};

// Returns a reference into the caller's vector, and the first widget when a kind is repeated.
const WidgetDeclaration& widgetOfKind(const std::vector<WidgetDeclaration>& widgets, const std::string& kind) {
  for (const auto& widget : widgets) {
    if (widget.kind == kind) return widget;
  }
  throw UsageError{"unknown widget kind: " + kind};
}

// Tells a name that is no family from a family this widget leaves out, with a message for each.
WidgetFamily supportedFamily(const WidgetDeclaration& widget, const std::string& name) {
  const auto family = familyNamed(name);
  if (!family) throw UsageError{"unknown family: " + name + " (small, medium, large, extraLarge)"};
  for (const auto supported : widget.supportedFamilies) {
    if (supported == *family) return *family;
  }
  throw UsageError{widget.kind + " does not support the family " + name};
}

JSONValue parseJSONArgument(const std::string& option, const std::string& text) {
  auto parsed = JSONValue::parse(text);
  if (!parsed) throw UsageError{option + " is not valid JSON"};
  return std::move(*parsed);
}

// The configuration a request runs with: the one given, read as the system
// stores it, or else the initial configuration of a newly added widget.
std::any configurationFor(const WidgetDeclaration& widget, const Options& options) {
  // A missing provider is treated like a static configuration here; providerOf reports it later.
  const auto* descriptor = widget.provider ? widget.provider->configuration() : nullptr;
  const auto* text = options.value("--configuration");
  if (!descriptor) {
    if (text) throw UsageError{widget.kind + " has no configuration"};
    // Static widgets take an empty std::any as their configuration.
    return {};
  }
  if (!text) return descriptor->initial();
  const auto json = parseJSONArgument("--configuration", *text);
  try {
    return descriptor->decode(json);
  } catch (const intents::ConfigurationError& error) {
    // Rethrown as a usage error, because the fault lies in the argument: guarded then answers with
    // kExitUsage and not kExitFailure.
    throw UsageError{std::string("--configuration: ") + error.what()};
  }
}

const WidgetProvider& providerOf(const WidgetDeclaration& widget) {
  // A failure, not a usage error: the request is well formed, but the widget cannot answer it.
  if (!widget.provider) throw std::runtime_error(widget.kind + " has no provider yet");
  return *widget.provider;
}

// One line on standard error, whatever the text holds.
void reportLine(std::ostream& err, std::string_view text) {
  err << foundation::oneLine(text) << '\n';
}

// Runs the body and returns its status. A UsageError gives kExitUsage, a std::exception gives
// kExitFailure, and an exception of neither kind passes through.
template <class Body>
int guarded(std::ostream& err, Body&& body) {
  try {
    return body();
  } catch (const UsageError& error) {
    reportLine(err, error.message);
    return kExitUsage;
  } catch (const std::exception& error) {
    reportLine(err, error.what());
    return kExitFailure;
  }
}

// The entries a placeholder, snapshot or timeline request answers.
AnyTimeline entriesFor(const std::string& request, const WidgetDeclaration& widget, const Options& options,
                       const foundation::TaskContext& task) {
  // Family and configuration are read before the provider is looked up, so a malformed request is
  // reported as such even for a widget without a provider.
  const TimelineProviderContext context{supportedFamily(widget, options.required("--family")),
                                        options.flag("--preview")};
  const auto configuration = configurationFor(widget, options);
  const auto& provider = providerOf(widget);
  // The provider gets no configuration for a placeholder, yet a malformed --configuration has
  // already been refused above. The policy only fills the struct; timeline() writes it for
  // "timeline" alone.
  if (request == "placeholder") return {{provider.placeholder(context)}, TimelineReloadPolicy::atEnd()};
  if (request == "snapshot") return {{provider.snapshot(configuration, context, task)}, TimelineReloadPolicy::atEnd()};
  // Any other name ends up here, so callers pass only names that isTimelineRequest accepts.
  return provider.timeline(configuration, context, task);
}

bool isTimelineRequest(std::string_view name) {
  return name == "placeholder" || name == "snapshot" || name == "timeline";
}

// "X,Y": two finite decimal numbers.
ui::Point pointArgument(const std::string& option, std::string_view text) {
  // "12.5,40" gives x = 12.5 and y = 40. Built once, so that each way of failing throws the same
  // message.
  const UsageError malformed{option + " must be X,Y: two finite numbers in points"};
  const auto number = [&](std::string_view piece) {
    double value = 0;
    const auto* end = piece.data() + piece.size();
    const auto [last, error] = std::from_chars(piece.data(), end, value);
    // from_chars also reads "inf" and "nan", hence the test for finite values. It stops at the
    // first character it cannot use, so last != end refuses "12pt", and also "1,2,3", whose second
    // piece is "2,3".
    if (piece.empty() || error != std::errc() || last != end || !std::isfinite(value))
      throw malformed;
    return value;
  };
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) throw malformed;
  return {number(text.substr(0, comma)), number(text.substr(comma + 1))};
}

// What a tap runs, as the widget service reads it.
JSONValue tapJSON(const std::optional<ui::HitTarget>& target) {
  // A tap that hits nothing is answered with {}, not with an error.
  if (!target) return JSONValue::Object{};
  switch (target->kind) {
    case ui::HitTarget::Kind::intent:
      // Relies on a target of kind intent carrying its intent.
      return JSONValue::Object{{"intent", ui::intentJSON(*target->intent)}};
    case ui::HitTarget::Kind::link:
    case ui::HitTarget::Kind::widgetURL:
      // Both kinds carry a URL and look the same in the answer: {"link": ...}.
      break;
  }
  return JSONValue::Object{{"link", target->url}};
}

// An entry as a widget's content draws it, and the entry as the timeline
// requests answer it.
struct DrawnEntry {
  // Comes from the same provider answer as the layout, so the two describe one entry.
  JSONValue entry;
  ui::WidgetLayout layout;
};

// The requests that draw a widget (render and tap):
//   [placeholder|snapshot|timeline] --kind K --family F [--preview]
//   [--configuration JSON] [--entry N] [--color-scheme light|dark]
//   [--rendering-mode fullColor|accented|vibrant] [--locale ID] [--redacted]
// plus one option of the request's own. Dates are shown in the device's zone
// and, unless --locale names another, the device's locale.
class ViewRequest {
 public:
  // Checks all arguments before any provider runs. `ownOption` is the one option that differs,
  // "--out" or "--at"; whether it is required, and its form, is left to the caller.
  ViewRequest(const std::vector<WidgetDeclaration>& widgets,
              const std::vector<std::string>& arguments, const std::string& ownOption)
      : request(hasRequestWord(arguments) ? arguments.front() : "timeline"),
        options(arguments, hasRequestWord(arguments) ? 1 : 0,
                {"--kind", "--family", "--configuration", "--entry", "--color-scheme",
                 "--rendering-mode", "--locale", ownOption},
                {"--preview", "--redacted"}),
        widget(widgetOfKind(widgets, options.required("--kind"))) {
    environment.widgetFamily = supportedFamily(widget, options.required("--family"));
    // Called only for the errors it throws; the result is dropped and layOut reads the
    // configuration again. Without this call a malformed --configuration would surface only after
    // the check for content.
    configurationFor(widget, options);
    if (const auto* entry = options.value("--entry")) {
      const auto* end = entry->data() + entry->size();
      // The type is unsigned, so "-1" is refused, as are "2x" and a number too large for it.
      // Without --entry the index stays 0.
      const auto [last, error] = std::from_chars(entry->data(), end, index);
      if (entry->empty() || error != std::errc() || last != end) {
        throw UsageError{"--entry must be a whole number from 0"};
      }
    }
    if (const auto* scheme = options.value("--color-scheme")) {
      const auto named = ui::colorSchemeNamed(*scheme);
      if (!named) throw UsageError{"--color-scheme must be light or dark"};
      environment.colorScheme = *named;
    }
    if (const auto* mode = options.value("--rendering-mode")) {
      const auto named = renderingModeNamed(*mode);
      if (!named) throw UsageError{"--rendering-mode must be fullColor, accented or vibrant"};
      environment.widgetRenderingMode = *named;
    }
    const auto* locale = options.value("--locale");
    // A given identifier is passed on as it stands, with no check here.
    environment.locale = locale ? *locale : foundation::deviceLocaleIdentifier();
    environment.timeZone = foundation::deviceTimeZoneIdentifier();
    environment.redactsPrivacySensitive = options.flag("--redacted");
  }

  // Runs the provider and lays out the chosen entry at the family's size,
  // with the text measurements the pictures are drawn with. Failures name
  // the request.
  DrawnEntry layOut(const std::string& name, const foundation::TaskContext& task) const {
    // Comes before the provider runs, since its answer could not be drawn.
    if (!widget.content)
      throw std::runtime_error(name + ": the widget " + widget.kind + " has no view yet");
    const auto result = entriesFor(request, widget, options, task);
    // Only now is the number of entries known. With three entries, --entry 3 fails and --entry 2
    // is the last that works; an empty timeline fails even for entry 0.
    if (index >= result.entries.size()) {
      throw std::runtime_error(name + ": there is no entry " + std::to_string(index) +
                               " (the answer has " + std::to_string(result.entries.size()) + ")");
    }
    const auto& entry = result.entries[index];
    // A copy, because this method is const and the date shown belongs to the chosen entry.
    ui::EnvironmentValues shown = environment;
    shown.displayDate = entry.date;
    const auto size = familySize(environment.widgetFamily);
    const auto measurer = drawing(name).textMeasurer();
    return {entry.json,
            ui::layoutWidget(
                widget.content(entry.value), {size.width, size.height}, shown, *measurer,
                widget.contentMarginsDisabled ? ui::EdgeInsets{} : ui::kDefaultContentMargins)};
  }

  // What the request draws with, opened now (failures name the request).
  static const ui::Drawing& drawing(const std::string& name) {
    // Puts the request's name in front of a std::runtime_error, as in "render: ..."; other
    // exception types pass unchanged.
    try {
      return widgetDrawing();
    } catch (const std::runtime_error& error) {
      throw std::runtime_error(name + ": " + error.what());
    }
  }

  // Members are initialised in the order declared here, not in that of the initialiser list.
  // `widget` is looked up with `options`, so it must stay below it.
  std::string request;
  Options options;
  // Refers into the caller's vector, which must outlive this object.
  const WidgetDeclaration& widget;
  ui::EnvironmentValues environment;
  std::size_t index = 0;

 private:
  // The arguments may start with the request word (timeline when they do not).
  static bool hasRequestWord(const std::vector<std::string>& arguments) {
    // The emptiness test has to come first, as front() needs an element.
    return !arguments.empty() && isTimelineRequest(arguments.front());
  }
};

}  // namespace

// Writes one line of JSON. Returns `status` when it was written, and kExitFailure with nothing on
// `out` when the value has no JSON text.
int writeAnswer(std::ostream& out, std::ostream& err, const JSONValue& value, int status) {
  const auto text = value.dump();
  if (!text) {
    err << "answer cannot be written as JSON\n";
    return kExitFailure;
  }
  out << *text << '\n';
  // Ends the process from inside the request, skipping the destructors of all callers. The check
  // looks at std::cout, the stream WidgetBundle::main passes as `out`.
  if (processEndsOnAnswer.load()) std::_Exit(checkedStandardOutput(status));
  return status;
}

// Cannot be undone within the process; a caller that needs writeAnswer to return must not call it.
void endProcessOnAnswer() {
  processEndsOnAnswer.store(true);
}

int checkedStandardOutput(int status) {
  // Cleared so that an error left by an earlier call is not reported as the reason.
  errno = 0;
  std::cout.flush();
  // Flushes both layers, since std::cout may hand its text to C's stdout, which has a buffer of
  // its own.
  if (std::cout.good() && std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  // A stream that had already failed may leave errno at 0; EIO then stands for the unknown reason.
  const int error = errno != 0 ? errno : EIO;
  std::cerr << "the answer cannot be written to standard output: " << std::strerror(error) << '\n';
  // Replaces even a failure status, as the service never received the answer that explains it.
  return kExitOutputFailed;
}

int timeline(const std::string& request, const std::vector<WidgetDeclaration>& widgets,
             const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             const foundation::TaskContext& task) {
  return guarded(err, [&] {
    // Starts at 0 because the request's name has already been taken off the arguments.
    const Options options(arguments, 0, {"--kind", "--family", "--configuration"}, {"--preview"});
    const auto& widget = widgetOfKind(widgets, options.required("--kind"));
    const auto result = entriesFor(request, widget, options, task);
    JSONValue::Array entries;
    for (const auto& entry : result.entries) entries.push_back(entry.json);
    JSONValue::Object answer{{"entries", std::move(entries)}};
    // Placeholders and snapshots are single entries, so their answers have no policy.
    if (request == "timeline") answer.emplace("policy", reloadPolicyJSON(result.policy));
    return writeAnswer(out, err, answer);
  });
}

namespace {

// The editor's view of an intent: its name, title, parameters and initial
// configuration, the configuration asked about (when one was given) and
// what the editor shows for it.
JSONValue::Object describeIntent(const intents::ConfigurationIntentDescriptor& descriptor,
                                 const std::any& configuration, bool given,
                                 const std::optional<intents::ParameterSummary>& summary) {
  JSONValue::Object answer{
      {"intent", descriptor.name},
      {"title", descriptor.title},
      {"parameters", descriptor.parameters},
      {"initial", descriptor.encode(descriptor.initial())},
  };
  // Without --configuration the key is left out, since the value would only repeat "initial".
  if (given) answer.emplace("configuration", descriptor.encode(configuration));
  if (summary) {
    JSONValue::Array listed;
    for (const auto& name : summary->parameters) listed.emplace_back(name);
    answer.emplace("summary",
                   JSONValue::Object{{"text", summary->text}, {"parameters", std::move(listed)}});
  }
  return answer;
}

// configuration INTENT [--configuration JSON], for an intent no widget uses.
int describeStandaloneIntent(const intents::ConfigurationIntentDescriptor& descriptor,
                             const std::vector<std::string>& arguments, std::ostream& out,
                             std::ostream& err) {
  // Argument 0 is the intent's name. --family is not accepted here, because no widget is involved.
  const Options options(arguments, 1, {"--configuration"}, {});
  std::any configuration = descriptor.initial();
  if (const auto* text = options.value("--configuration")) {
    // The try also covers the parsing, whose UsageError is not caught here and keeps its own
    // message.
    try {
      configuration = descriptor.decode(parseJSONArgument("--configuration", *text));
    } catch (const intents::ConfigurationError& error) {
      throw UsageError{std::string("--configuration: ") + error.what()};
    }
  }
  std::optional<intents::ParameterSummary> summary;
  // The function may be empty; the answer then has no "summary".
  if (descriptor.summary) summary = descriptor.summary(configuration);
  return writeAnswer(out, err,
                     describeIntent(descriptor, configuration,
                                    options.value("--configuration") != nullptr, summary));
}

}  // namespace

int configuration(const std::vector<WidgetDeclaration>& widgets,
                  const std::vector<intents::ConfigurationIntentDescriptor>& standaloneIntents,
                  const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  return guarded(err, [&] {
    // The name has to come first: "--family small clock" is refused here and not taken for a kind.
    if (arguments.empty() || arguments.front().starts_with("--")) {
      throw UsageError{"configuration needs a widget kind or intent"};
    }
    // Searched before the widgets, so an intent wins over a widget kind of the same name.
    for (const auto& descriptor : standaloneIntents) {
      if (descriptor.name == arguments.front())
        return describeStandaloneIntent(descriptor, arguments, out, err);
    }
    const auto& widget = widgetOfKind(widgets, arguments.front());
    const Options options(arguments, 1, {"--family", "--configuration"}, {});
    // Without --family the summary is for the first supported family, or for the small one when
    // the widget lists none.
    const auto family = options.value("--family")          ? supportedFamily(widget, *options.value("--family"))
                        : widget.supportedFamilies.empty() ? WidgetFamily::systemSmall
                                                           : widget.supportedFamilies.front();
    const auto configuration = configurationFor(widget, options);

    JSONValue::Object answer{{"kind", widget.kind}};
    const auto* descriptor = widget.provider ? widget.provider->configuration() : nullptr;
    // A static widget, or one without a provider, answers with its kind alone.
    if (descriptor) {
      auto described =
          describeIntent(*descriptor, configuration, options.value("--configuration") != nullptr,
                         widget.provider->parameterSummary(configuration, family));
      answer.insert(described.begin(), described.end());
    }
    return writeAnswer(out, err, answer);
  });
}

int entities(const std::vector<WidgetDeclaration>& widgets, const std::vector<std::string>& arguments,
             std::ostream& out, std::ostream& err) {
  return guarded(err, [&] {
    if (arguments.empty() || arguments.front().starts_with("--")) throw UsageError{"entities needs a query name"};
    const auto& name = arguments.front();
    const intents::AnyEntityQuery* query = nullptr;
    for (const auto& widget : widgets) {
      const auto* descriptor = widget.provider ? widget.provider->configuration() : nullptr;
      // The first widget whose intent knows the name supplies the query; the pointer is borrowed
      // from that widget's descriptor.
      if (descriptor && !query) query = descriptor->query(name);
    }
    if (!query) throw UsageError{"unknown entity query: " + name};

    const Options options(arguments, 1, {"--ids"}, {"--suggested", "--default"});
    // Counts the modes given, so that none and several fail with the same message.
    const int modes =
        (options.value("--ids") ? 1 : 0) + (options.flag("--suggested") ? 1 : 0) + (options.flag("--default") ? 1 : 0);
    if (modes != 1) throw UsageError{"entities takes exactly one of --suggested, --default, --ids JSON"};

    JSONValue::Object answer{{"typeDisplayName", query->typeDisplayName}};
    if (const auto* text = options.value("--ids")) {
      const auto json = parseJSONArgument("--ids", *text);
      const auto* list = json.array();
      if (!list) throw UsageError{"--ids must be a JSON array of strings"};
      std::vector<std::string> ids;
      for (const auto& id : *list) {
        // One element that is not a string refuses the whole list; the query is not asked about
        // the rest.
        if (!id.string()) throw UsageError{"--ids must be a JSON array of strings"};
        ids.push_back(*id.string());
      }
      JSONValue::Array found;
      for (const auto& entity : query->entities(ids)) found.push_back(intents::entityJSON(entity));
      answer.emplace("entities", std::move(found));
    } else if (options.flag("--suggested")) {
      auto collection = intents::collectionJSON(query->suggestedEntities());
      // Relies on collectionJSON giving an object, whose keys are placed beside typeDisplayName.
      for (auto& [key, value] : *collection.object()) answer.insert_or_assign(key, std::move(value));
    } else if (const auto entity = query->defaultResult()) {
      // Without a default the key is missing and the request still succeeds.
      answer.emplace("entity", intents::entityJSON(*entity));
    }
    return writeAnswer(out, err, answer);
  });
}

int render(const std::vector<WidgetDeclaration>& widgets, const std::vector<std::string>& arguments, std::ostream& out,
           std::ostream& err, const foundation::TaskContext& task) {
  return guarded(err, [&] {
    const ViewRequest view(widgets, arguments, "--out");
    const auto& file = view.options.required("--out");
    // Checked before the provider runs. The match is exact, so "a.PNG" is refused.
    if (!file.ends_with(".png") && !file.ends_with(".svg") && !file.ends_with(".json")) {
      throw UsageError{"--out must name a .png, .svg or .json file"};
    }
    const auto drawn = view.layOut("render", task);
    try {
      // Written before the answer, so a service that reads {"entry", "out"} knows the write has
      // returned without an error.
      ViewRequest::drawing("render").writeWidgetFile(drawn.layout, file);
    } catch (const ui::RenderError& error) {
      // Turned into a std::runtime_error, which guarded reports with the request's name and
      // kExitFailure.
      throw std::runtime_error("render: " + error.description());
    }
    return writeAnswer(out, err, JSONValue::Object{{"entry", drawn.entry}, {"out", file}});
  });
}

int tap(const std::vector<WidgetDeclaration>& widgets, const std::vector<std::string>& arguments,
        std::ostream& out, std::ostream& err, const foundation::TaskContext& task) {
  return guarded(err, [&] {
    const ViewRequest view(widgets, arguments, "--at");
    // Parsed before layOut, so a malformed point costs no run of the provider.
    const auto point = pointArgument("--at", view.options.required("--at"));
    const auto drawn = view.layOut("tap", task);
    // No picture is written: the hit test needs only the layout, which layOut makes just as it
    // does for render.
    return writeAnswer(out, err, tapJSON(ui::hitTest(drawn.layout, point)));
  });
}

}  // namespace platform::widgetkit::requests
