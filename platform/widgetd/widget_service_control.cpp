// The control socket's requests: place, remove, list, tap, reload, status.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>

#include "platform/widgetd/widget_service.h"
#include "platform/widgetkit/exit_status.h"
#include "platform/widgetkit/widget_family.h"

namespace platform::widgetd {

using foundation::JSONValue;
using widgetkit::kExitFailure;
using widgetkit::kExitUsage;

namespace {

// A malformed request: the reply's status is 64.
struct UsageError {
  std::string message;
};

// The result refers into `request`, so it is good only while the request lives; work queued for
// later must copy it. A missing key, a value that is not a string and an empty string are all
// refused with the same message.
const std::string& requiredString(const JSONValue& request, std::string_view key) {
  const auto* value = request.find(key);
  if (value == nullptr || value->string() == nullptr || value->string()->empty()) {
    throw UsageError{std::string(key) + " is required"};
  }
  return *value->string();
}

// A key that may be left out or null; when given, a non-empty string.
std::optional<std::string> optionalString(const JSONValue& request, std::string_view key) {
  const auto* value = request.find(key);
  if (value == nullptr || value->isNull()) return std::nullopt;
  if (value->string() == nullptr || value->string()->empty())
    throw UsageError{std::string(key) + " must be a non-empty string"};
  return *value->string();
}

double requiredCoordinate(const JSONValue& request, std::string_view key) {
  const auto* value = request.find(key);
  const auto number = value ? value->number() : std::nullopt;
  // Infinities and NaN are refused here because every comparison with NaN is false, so the range
  // check in tap() would let one through.
  if (!number || !std::isfinite(*number)) throw UsageError{std::string(key) + " must be a number"};
  return *number;
}

// Whether a widget is one of those named, for listing them as they stand.
std::function<bool(const PlacedWidget&)> oneOf(const std::vector<std::string>& ids) {
  // The filter owns a copy of the ids, since a listing calls it while its answer goes out, after
  // the caller's vector may be gone. With no ids it accepts no widget.
  return [named = std::set<std::string, std::less<>>(ids.begin(), ids.end())](
             const PlacedWidget& widget) { return named.count(widget.id) != 0; };
}

// "12", "12.5", "1e+300": a length in points as people write it, in the
// fewest characters that still give the number back (a few dozen at most,
// whatever number the request held).
std::string pointsText(double value) {
  // The shortest form of a double takes at most 24 characters, as in "-1.7976931348623157e+308",
  // so 32 hold any value and the result needs no error check.
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
  // to_chars writes no terminating zero, so the end of the text comes from `written.ptr`.
  return std::string(text.data(), written.ptr);
}

}  // namespace

// Turns what a command throws into the reply. This reaches only as far as the command runs here: a
// job it queues outlives this call and has to answer through the reply handle it holds.
void WidgetService::handleControlLine(const std::string& line, const ReplyHandle& reply) {
  try {
    const auto request = JSONValue::parse(line);
    if (!request || !request->object()) throw UsageError{"the request is not a JSON object"};
    // `command` refers into `request`, which stays alive until the end of the try block, and so
    // through each handler called below.
    const auto& command = requiredString(*request, "command");
    if (command == "list") {
      list(reply);
    } else if (command == "status") {
      reply->answer(statusAnswer());
    } else if (command == "place") {
      place(*request, reply);
    } else if (command == "remove") {
      remove(*request, reply);
    } else if (command == "tap") {
      tap(*request, reply);
    } else if (command == "reload") {
      reloadRequest(*request, reply);
    } else {
      throw UsageError{"unknown command: " + command};
    }
  } catch (const UsageError& error) {
    // UsageError does not derive from std::exception, so without its own handler it would pass the
    // next one and leave this function.
    reply->fail(kExitUsage, error.message);
  } catch (const std::exception& error) {
    reply->fail(kExitFailure, error.what());
  }
}

// Works in two stages. The request is checked here under the lock, so mistakes are answered at
// once; then a job on the extension's worker settles the configuration, saves the desktop, has the
// widget drawn and answers.
void WidgetService::place(const JSONValue& request, const ReplyHandle& reply) {
  const auto& kind = requiredString(request, "kind");
  const auto& family = requiredString(request, "family");
  const auto named = optionalString(request, "extension");
  JSONValue configuration;
  // A configuration of null counts as left out. The value then stays null, which the job below
  // reads as "ask the extension for its initial one".
  if (const auto* given = request.find("configuration"); given && !given->isNull()) {
    if (!given->object()) throw UsageError{"the configuration must be a JSON object"};
    configuration = *given;
  }
  // A family must be known before it reaches the desktop: tap() and widgetJSONLocked() dereference
  // what familyNamed returns for a placed widget without checking it.
  if (!widgetkit::familyNamed(family)) {
    throw UsageError{"unknown family: " + family + " (small, medium, large, extraLarge)"};
  }

  std::unique_lock guard(mutex_);
  const Extension* chosen = nullptr;
  if (named) {
    // An extension that is unknown or not installed is a failure, while a kind that an installed
    // extension lacks is a usage error, so the two give different exit statuses.
    chosen = extensionLocked(*named);
    if (chosen == nullptr) throw std::runtime_error("no extension " + *named + " is installed");
    if (!chosen->installed)
      throw std::runtime_error("the extension " + *named + " is not installed: " + chosen->problem);
    if (!chosen->installed->kind(kind)) throw UsageError{*named + " has no widget kind " + kind};
  } else {
    std::string offering;
    // Without a named extension, exactly one must offer the kind. If "a" and "b" both do, the
    // first pass chooses "a", and the second makes the list "a, b", finds one already chosen and
    // throws. A third would not be named, as the search ends at the second.
    for (const auto& [identifier, extension] : extensions_) {
      if (!extension.installed || !extension.installed->kind(kind)) continue;
      offering += (offering.empty() ? "" : ", ") + identifier;
      if (chosen != nullptr) {
        throw UsageError{"several extensions offer the kind " + kind + " (" + offering +
                         "); name one with --extension"};
      }
      chosen = &extension;
    }
    if (chosen == nullptr)
      throw std::runtime_error("no installed extension offers the kind " + kind);
  }
  if (!chosen->installed->kind(kind)->supports(family)) {
    throw UsageError{kind + " does not support the family " + family};
  }
  // Copied while the lock is held, because `chosen` points into `extensions_` and must not be read
  // once the lock is released. The job works from this copy alone.
  const auto installed = *chosen->installed;
  auto* worker = chosen->worker.get();
  guard.unlock();

  const auto queued = admitWork(reply, "place");
  // No handle means that the client has too much queued and has been told so already; answering
  // here would be a second reply.
  if (!queued) return;
  // The strings are copied out of the request, which is gone by the time the job runs. The id
  // stays empty until the job takes one, so a placement that fails earlier uses none up.
  PlacedWidget widget{{}, installed.bundle.identifier, kind, family, configuration};
  // The job is mutable because it fills in the id and the configuration on its own copy of the
  // widget. Holding `queued` as its reply keeps the client's place among its queued requests taken
  // while the job exists.
  auto job = [this, widget, installed, reply = queued]() mutable {
    // The extension judges a given configuration, as its editor would; a
    // widget placed without one keeps the initial configuration it is given
    // now (a new calendar view, say) for good.
    std::vector<std::string> arguments{"configuration", widget.kind, "--family", widget.family};
    if (!widget.configuration.isNull()) {
      arguments.insert(arguments.end(), {"--configuration", widget.configuration.encoded()});
    }
    const auto outcome = runRequest(installed, arguments);
    // Nothing has been added to the desktop yet, so a refusal needs no undoing. A usage exit of
    // the extension is passed on as one; any other failure, whatever its status, becomes
    // kExitFailure.
    if (!outcome.succeeded()) {
      reply->fail(outcome.exitedWith(kExitUsage) ? kExitUsage : kExitFailure, outcome.problem);
      return;
    }
    // The output is read only when no configuration was given. If it is not JSON, or its "initial"
    // is not an object, the widget is still placed, with a null configuration.
    if (widget.configuration.isNull()) {
      const auto answer = JSONValue::parse(outcome.out);
      const auto* initial = answer ? answer->find("initial") : nullptr;
      if (initial && initial->object()) widget.configuration = *initial;
    }
    {
      std::lock_guard lock(mutex_);
      // Copied before the id is taken, so that putting it back after a failed save undoes both the
      // new widget and the change that taking an id made to the desktop.
      const auto previous = desktop_;
      widget.id = desktop_.takeWidgetId();
      desktop_.widgets.push_back(widget);
      try {
        saveDesktopLocked();
      } catch (const std::exception& error) {
        desktop_ = previous;
        reply->fail(kExitFailure, error.what());
        return;
      }
      // The state is made only once the desktop is saved, so a widget that could not be saved
      // leaves none behind. The page is written last, when desktop and state agree.
      states_[widget.id] = WidgetState{};
      writePageLocked();
    }
    clientLine(reply->client(), "placed " + widget.id + ": " + widget.kind + " " + widget.family +
                                    (widget.configuration.isNull()
                                         ? ""
                                         : " " + clientText(widget.configuration.encoded())));
    // The answer waits for the first drawing, so it can show the picture or the problem that came
    // of it.
    reloadWidgets({widget.id}, reply, [this, id = widget.id, reply](bool drawn) {
      if (!drawn) return;  // the reply, dropped unanswered, says the service stopped
      std::unique_lock lock(mutex_);
      // Looked up again by id, since the lock was free during the drawing and the widget may have
      // been removed meanwhile; the answer's "widget" is then null.
      const auto* placed = desktop_.widget(id);
      const auto answer = placed ? widgetJSONLocked(*placed) : JSONValue();
      lock.unlock();
      reply->answer(JSONValue::Object{{"widget", answer}});
    });
  };
  worker->run(std::move(job), reply->client());
}

// Runs wholly in this call, with no job for the extension. When it throws, handleControlLine makes
// the reply.
void WidgetService::remove(const JSONValue& request, const ReplyHandle& reply) {
  const auto& id = requiredString(request, "widget");
  {
    std::lock_guard lock(mutex_);
    const auto previous = desktop_;
    const auto found =
        std::find_if(desktop_.widgets.begin(), desktop_.widgets.end(),
                     [&id](const PlacedWidget& widget) { return widget.id == id; });
    if (found == desktop_.widgets.end()) throw std::runtime_error("no widget has the id " + id);
    // Taken before the erase, which invalidates `found`; the listings need the position to correct
    // their own.
    const auto index = static_cast<std::size_t>(found - desktop_.widgets.begin());
    desktop_.widgets.erase(found);
    try {
      saveDesktopLocked();
    } catch (const std::exception&) {
      // The widget is put back in memory, so that it matches what was there before the failed
      // save; its state and pictures have not been touched yet.
      desktop_ = previous;
      throw;
    }
    // Has to happen under the same lock as the erase: a listing that took its next widget in
    // between would skip one.
    removedFromListingsLocked(index);
    states_.erase(id);
    for (const char* suffix : {".png", ".json"}) {
      ::unlink((options_.paths.pictures() / (id + suffix)).c_str());
    }
    writePageLocked();
  }
  clientLine(reply->client(), "removed " + id);
  reply->answer(JSONValue::Object{{"removed", id}});
}

// Checks the point and that there is something drawn to tap, then leaves the tap itself to runTap
// on the extension's worker.
void WidgetService::tap(const JSONValue& request, const ReplyHandle& reply) {
  const auto& id = requiredString(request, "widget");
  const double x = requiredCoordinate(request, "x");
  const double y = requiredCoordinate(request, "y");
  std::unique_lock lock(mutex_);
  const auto* widget = desktop_.widget(id);
  if (widget == nullptr) throw std::runtime_error("no widget has the id " + id);
  const auto size = widgetkit::familySize(*widgetkit::familyNamed(widget->family));
  // The far edges are outside: at a width of 100, x may be 0 or 99.5 but not 100.
  if (x < 0 || y < 0 || x >= size.width || y >= size.height) {
    throw std::runtime_error("the point (" + pointsText(x) + ", " + pointsText(y) +
                             ") lies outside widget " + id + ", which is " +
                             pointsText(size.width) + " x " + pointsText(size.height) + " points");
  }
  // A widget without a state gets an empty one here, which the next check reports as not drawn
  // yet.
  const auto& state = states_[id];
  if (!state.timeline || !state.shownEntry)
    throw std::runtime_error("widget " + id + " has not been drawn yet");
  auto* extension = extensionLocked(widget->extension);
  // A placed widget may name an extension that is not there or has no worker, so neither can be
  // taken for granted.
  if (extension == nullptr || !extension->worker) {
    throw std::runtime_error("the extension " + widget->extension + " is not installed");
  }
  auto* worker = extension->worker.get();
  // `widget`, `state` and `extension` point into data the lock guards and are not used past here;
  // the job carries the id and looks things up afresh.
  lock.unlock();
  const auto queued = admitWork(reply, "tap");
  if (!queued) return;
  worker->run([this, id, x, y, reply = queued] { runTap(id, x, y, reply); }, reply->client());
}

// The ids are collected under the lock and fixed from then on: a widget placed later is not part
// of this request. A kind that no widget has is no error here and leaves the list empty.
void WidgetService::reloadRequest(const JSONValue& request, const ReplyHandle& reply) {
  const auto kind = optionalString(request, "kind");
  std::vector<std::string> ids;
  {
    std::lock_guard lock(mutex_);
    for (const auto& widget : desktop_.widgets) {
      if (!kind || widget.kind == *kind) ids.push_back(widget.id);
    }
  }
  clientLine(reply->client(), std::string("reload asked on the control socket") +
                                  (kind ? " for " + clientText(*kind) : "") + ": " +
                                  std::to_string(ids.size()) + " widget(s)");
  reloadWidgets(ids, reply, [this, ids, reply](bool drawn) {
    if (!drawn) return;  // the reply, dropped unanswered, says the service stopped
    // A widget that could not be redrawn fails the request; the answer
    // still shows each widget as it stands.
    const auto failure = redrawFailure(ids);
    // The failure is settled before the listing starts, while each widget is described when its
    // turn comes. One removed by then is left out.
    reply->answerListing({}, "reloaded", widgetListing(oneOf(ids)),
                         failure ? kExitFailure : widgetkit::kExitSuccess, failure.value_or(""));
  });
}

// Made as it goes out: a desktop of many large configurations would
// otherwise be copied whole into each answer before any of it is sent.
void WidgetService::list(const ReplyHandle& reply) {
  reply->answerListing({{"page", (options_.paths.pictures() / "index.html").string()}}, "widgets",
                       widgetListing());
}

ControlReply::Items WidgetService::widgetListing(
    std::function<bool(const PlacedWidget&)> wanted) {
  // The returned function owns the place and `listings_` only watches it, so dropping an answer,
  // finished or not, ends its listing with no further call. Expired entries are cleared when the
  // next listing begins.
  auto place = std::make_shared<ListingPlace>();
  {
    std::lock_guard lock(mutex_);
    std::erase_if(listings_, [](const auto& listing) { return listing.expired(); });
    listings_.push_back(place);
  }
  return [this, place, wanted = std::move(wanted)]() -> std::optional<JSONValue> {
    // The lock is taken anew for each widget, so a slow client does not hold up the service
    // between two of them.
    std::lock_guard lock(mutex_);
    while (place->next < desktop_.widgets.size()) {
      // The place moves on before the filter is asked, so a widget that is not wanted is passed
      // over once and the loop always ends.
      const auto& widget = desktop_.widgets[place->next++];
      if (!wanted || wanted(widget)) return widgetJSONLocked(widget);
    }
    return std::nullopt;
  };
}

// One failure reads "could not redraw w1: no output"; three read "could not redraw 3 widgets, w1:
// no output", the first being the first in `ids`.
std::optional<std::string> WidgetService::redrawFailure(const std::vector<std::string>& ids) {
  std::lock_guard lock(mutex_);
  std::size_t failed = 0;
  std::string first;
  for (const auto& id : ids) {
    const auto found = states_.find(id);
    // A widget removed since the request has no state and does not count as failed.
    if (found == states_.end() || found->second.problem.empty()) continue;
    if (failed++ == 0) first = id + ": " + found->second.problem;
  }
  if (failed == 0) return std::nullopt;
  return "could not redraw " +
         (failed == 1 ? first : std::to_string(failed) + " widgets, " + first);
}

void WidgetService::removedFromListingsLocked(std::size_t index) {
  for (const auto& listing : listings_) {
    // With A, B, C and D on the desktop and A and B listed, `next` is 2. Removing A moves C to 1,
    // so `next` must become 1 or C would be skipped. Removing C itself leaves `next` at 2, where D
    // now stands.
    if (const auto place = listing.lock(); place && place->next > index) --place->next;
  }
}

JSONValue WidgetService::statusAnswer() {
  std::lock_guard lock(mutex_);
  JSONValue::Array extensions;
  for (const auto& [identifier, extension] : extensions_) {
    JSONValue::Object item{{"identifier", identifier},
                           {"path", extension.path.string()},
                           {"installed", extension.installed.has_value()}};
    // An installed extension lists its kinds and groups; one that is not carries its problem
    // instead, so a reader can tell them apart by "installed".
    if (extension.installed) {
      JSONValue::Array kinds;
      for (const auto& declaration : extension.installed->kinds)
        kinds.emplace_back(declaration.kind);
      JSONValue::Array groups;
      for (const auto& group : extension.installed->bundle.appGroups) groups.emplace_back(group);
      item.emplace("kinds", std::move(kinds));
      item.emplace("appGroups", std::move(groups));
    } else {
      item.emplace("problem", extension.problem);
    }
    extensions.push_back(std::move(item));
  }
  JSONValue::Object answer{
      {"pid", static_cast<std::int64_t>(::getpid())},
      {"state", options_.paths.state.string()},
      {"page", (options_.paths.pictures() / "index.html").string()},
      {"controlSocket", options_.paths.control().string()},
      {"reloadSocket",
       options_.reloadSocket ? JSONValue(options_.reloadSocket->string()) : JSONValue()},
      {"extensions", std::move(extensions)},
      {"widgets", static_cast<std::int64_t>(desktop_.widgets.size())},
  };
  // The key is there only when a damaged desktop is on record, unlike "reloadSocket", which is
  // null when there is none.
  if (damagedDesktop_) answer.emplace("damagedDesktop", damagedDesktop_->string());
  return answer;
}

// The caller must hold mutex_, since both the desktop's widget and its state are read here.
JSONValue WidgetService::widgetJSONLocked(const PlacedWidget& widget) const {
  const auto size = widgetkit::familySize(*widgetkit::familyNamed(widget.family));
  JSONValue::Object object{
      {"id", widget.id},
      {"extension", widget.extension},
      {"kind", widget.kind},
      {"family", widget.family},
      {"configuration", widget.configuration},
      {"size", JSONValue::Object{{"width", size.width}, {"height", size.height}}}};
  const auto found = states_.find(widget.id);
  // Without a state only what the desktop itself holds is given; even the "picture" and "tree"
  // keys are then absent, not null.
  if (found == states_.end()) return object;
  const auto& state = found->second;
  const auto pictures = options_.paths.pictures();
  object.emplace("picture", state.hasPicture ? JSONValue((pictures / (widget.id + ".png")).string())
                                             : JSONValue());
  object.emplace("tree", state.hasPicture ? JSONValue((pictures / (widget.id + ".json")).string())
                                          : JSONValue());
  object.emplace("version", state.version);
  if (state.shownEntry) {
    object.emplace("entry", state.shownEntryJSON);
    object.emplace("entryIndex", static_cast<std::int64_t>(*state.shownEntry));
    // Times are kept in seconds and given in milliseconds: 1700000000.5 becomes 1700000000500. The
    // date of the next event below is converted the same way.
    object.emplace("drawnAt", state.drawnAt * 1000);
  }
  if (state.timeline)
    object.emplace("entries", static_cast<std::int64_t>(state.timeline->entries.size()));
  if (state.next) {
    object.emplace(
        "next",
        JSONValue::Object{
            {"kind", state.next->kind == WidgetTimeline::Event::Kind::draw ? "draw" : "reload"},
            {"date", state.next->date * 1000}});
  }
  // A problem does not displace the picture or entry: a widget whose later redraw failed can show
  // both.
  if (!state.problem.empty()) object.emplace("problem", state.problem);
  return object;
}

}  // namespace platform::widgetd
