// The work on one widget, run by its extension's worker: timelines, pictures
// and taps.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/bounded_read.h"
#include "platform/foundation/entry_removal.h"
#include "platform/foundation/workspace.h"
#include "platform/widgetd/drawing_files.h"
#include "platform/widgetd/instants.h"
#include "platform/widgetd/tap_link.h"
#include "platform/widgetd/widget_service.h"
#include "platform/widgetkit/exit_status.h"

namespace platform::widgetd {

using foundation::JSONValue;
using widgetkit::kExitFailure;
using widgetkit::kExitUsage;

namespace {

// After a failed timeline the widget asks again this much later.
constexpr double kRetrySeconds = 60;
// The largest picture or tree the service takes from an extension.
constexpr std::size_t kDrawingLimit = 64 * 1024 * 1024;
// How long the host application has to start after a tap on a link.
constexpr auto kLaunchWait = std::chrono::seconds(10);

// The shortest text that reads back as the same number.
std::string numberText(double value) {
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::to_string(value);
}

std::string entryState(const JSONValue& entry) {
  const auto* state = entry.find("state");
  return state && state->string() ? *state->string() : std::string("no state");
}

std::string nextText(const std::optional<WidgetTimeline::Event>& next) {
  if (!next) return "nothing planned";
  return (next->kind == WidgetTimeline::Event::Kind::draw ? "next entry at " : "reload at ") +
         instantText(next->date);
}

}  // namespace

std::vector<std::string> WidgetService::selection(const PlacedWidget& widget) const {
  std::vector<std::string> arguments{"--kind", widget.kind, "--family", widget.family};
  if (!widget.configuration.isNull()) {
    arguments.insert(arguments.end(), {"--configuration", widget.configuration.encoded()});
  }
  return arguments;
}

ExtensionOutcome WidgetService::runRequest(const InstalledExtension& extension,
                                           std::vector<std::string> arguments,
                                           const std::string& fixedNow,
                                           std::chrono::milliseconds timeLimit) {
  // Judged again before each start: what was installed may since have been
  // put in another user's hands. What starts is what was judged.
  foundation::JudgedExecutable judged;
  if (auto refusal = extension.bundle.launchRefusal(&judged)) {
    ExtensionOutcome refused;
    refused.status = EPERM;
    refused.problem = std::move(*refusal);
    return refused;
  }
  ExtensionCommand command{extension.bundle.executable,
                           std::move(arguments),
                           {},
                           timeLimit.count() > 0 ? timeLimit : options_.timeLimit};
  command.held = judged.held();
  if (!fixedNow.empty()) command.environment.emplace("PLATFORM_NOW", fixedNow);
  return runExtensionCommand(command, stopSignal_);
}

std::optional<WidgetService::WidgetJob> WidgetService::jobFor(const std::string& id) {
  std::lock_guard lock(mutex_);
  const auto* widget = desktop_.widget(id);
  if (widget == nullptr) return std::nullopt;
  const auto* extension = extensionLocked(widget->extension);
  if (extension == nullptr || !extension->installed) return std::nullopt;
  const auto& state = states_[id];
  return WidgetJob{*widget,           *extension->installed, state.timeline,
                   state.askedAtText, state.shownEntry,      state.shownAskedAtText};
}

// After a failure the last good timeline goes on: its entries are still
// drawn as they come, and a new timeline is asked for a minute later.
void WidgetService::planRetryLocked(WidgetState& state, const std::string& problem) {
  const double now = options_.clock();
  std::optional<WidgetTimeline::Event> next;
  if (state.timeline) next = state.timeline->nextEvent(now, options_.minimumReloadInterval);
  const WidgetTimeline::Event retry{WidgetTimeline::Event::Kind::reload, now + kRetrySeconds};
  if (!next || next->kind == WidgetTimeline::Event::Kind::reload || next->date > retry.date)
    next = retry;
  state.next = next;
  state.problem = problem;
  writePageLocked();
}

void WidgetService::reloadWidget(const std::string& id) {
  const auto job = jobFor(id);
  if (!job) return;
  const auto askedAtText = fixedNowText(options_.clock());
  const double askedAt = std::strtod(askedAtText.c_str(), nullptr);
  auto arguments = selection(job->widget);
  arguments.insert(arguments.begin(), "timeline");
  const auto outcome = runRequest(job->extension, arguments, askedAtText);

  std::string problem;
  std::optional<WidgetTimeline> timeline;
  if (!outcome.succeeded()) {
    problem = outcome.problem;
  } else {
    try {
      timeline = WidgetTimeline::parse(outcome.out, askedAt);
    } catch (const std::invalid_argument& error) {
      problem = std::string("malformed timeline answer: ") + error.what();
    }
  }
  if (!timeline) {
    if (stopSignal_.raised()) return;  // cut short by the service stopping: nothing to record
    {
      std::lock_guard lock(mutex_);
      const auto found = states_.find(id);
      if (found == states_.end()) return;
      planRetryLocked(found->second, problem);
    }
    wake();
    log_.line(id + ": " + problem + "; the last picture stays");
    return;
  }
  {
    std::lock_guard lock(mutex_);
    const auto found = states_.find(id);
    if (found == states_.end()) return;
    found->second.timeline = std::move(timeline);
    found->second.askedAtText = askedAtText;
  }
  drawWidget(id, true);
}

void WidgetService::drawWidget(const std::string& id, bool freshTimeline) {
  const auto job = jobFor(id);
  if (!job || !job->timeline) return;
  const auto& timeline = *job->timeline;
  // What comes after the entry is planned from the moment it was chosen, not
  // from the end of its drawing: an entry whose date comes while this one is
  // drawn is then due at once instead of never.
  const double chosenAt = options_.clock();
  const auto entry = timeline.currentEntry(chosenAt);
  if (!freshTimeline && job->shownEntry == entry && job->shownAskedAtText == job->askedAtText) {
    // Drawn already (a reload came first): only the plan goes on.
    {
      std::lock_guard lock(mutex_);
      const auto found = states_.find(id);
      if (found == states_.end() || found->second.next) return;
      found->second.next = timeline.nextEvent(chosenAt, options_.minimumReloadInterval);
    }
    wake();
    return;
  }
  const auto pictures = options_.paths.pictures();
  const auto picture = pictures / (id + ".png");
  const auto tree = pictures / (id + ".json");
  // Where the extension draws, beside the pictures; the suffix says what to draw.
  const auto drawing = DrawingFiles::fresh(pictures, id);
  const auto& drawnPicture = drawing.picture;
  const auto& drawnTree = drawing.tree;
  // Whatever the extension left there goes, a folder or a link included
  // (never what a link leads to); the sweep at the next start takes what a
  // kill leaves.
  auto discard = [&] {
    for (const auto& left : {drawnPicture, drawnTree}) {
      if (!foundation::removeEntry(left))
        log_.line("cannot remove " + left.string() + ": " + std::strerror(errno));
    }
  };

  std::string problem;
  for (const auto& out : {drawnPicture, drawnTree}) {
    auto arguments = selection(job->widget);
    arguments.insert(arguments.begin(), {"render", "timeline"});
    arguments.insert(arguments.end(), {"--entry", std::to_string(entry), "--out", out.string()});
    const auto outcome = runRequest(job->extension, arguments, job->askedAtText);
    if (!outcome.succeeded() && stopSignal_.raised()) {
      discard();
      return;
    }
    if (!outcome.succeeded() && !freshTimeline) {
      // Most likely the data changed since the timeline was made (it may
      // have fewer entries now): a new timeline settles it.
      discard();
      log_.line(id + ": " + outcome.problem + "; asking for a new timeline");
      reloadAgain(id, job->widget.extension);
      return;
    }
    if (!outcome.succeeded()) {
      problem = outcome.problem;
      break;
    }
    // The picture must be of this timeline's entry: when the host changed
    // its data without asking for a reload, the extension now answers
    // another timeline for the same now, and a new one is needed.
    const auto answer = JSONValue::parse(outcome.out);
    const auto* drawn = answer ? answer->find("entry") : nullptr;
    const auto* date = drawn ? drawn->find("date") : nullptr;
    const auto* expected = timeline.entries[entry].find("date");
    if (!freshTimeline && date && expected && date->number() != expected->number()) {
      discard();
      log_.line(id + ": its data changed since the timeline was made; asking for a new one");
      reloadAgain(id, job->widget.extension);
      return;
    }
  }

  std::optional<WidgetTimeline::Event> next;
  {
    std::lock_guard lock(mutex_);
    const auto found = states_.find(id);
    if (found == states_.end()) {
      discard();
      return;
    }
    auto& state = found->second;
    const double now = options_.clock();
    if (problem.empty()) {
      try {
        publishDrawing(drawnPicture, picture);
        publishDrawing(drawnTree, tree);
      } catch (const std::runtime_error& error) {
        problem = error.what();
      }
    }
    if (!problem.empty()) {
      planRetryLocked(state, problem);
    } else {
      state.shownEntry = entry;
      state.shownAskedAtText = job->askedAtText;
      state.shownEntryJSON = timeline.entries[entry];
      state.hasPicture = true;
      state.drawnAt = now;
      ++state.version;
      state.problem.clear();
      state.next = timeline.nextEvent(chosenAt, options_.minimumReloadInterval);
      writePageLocked();
    }
    next = state.next;
  }
  wake();
  discard();

  const auto what = id + " (" + job->widget.kind + " " + job->widget.family + "): ";
  const auto made = freshTimeline ? "new timeline of " + std::to_string(timeline.entries.size()) +
                                        " entries, " + policyDescription(timeline.policy) + "; "
                                  : std::string();
  if (problem.empty()) {
    log_.line(what + made + "drew entry " + std::to_string(entry) + " (" +
              entryState(timeline.entries[entry]) + "); " + nextText(next));
  } else {
    log_.line(what + made + "cannot draw entry " + std::to_string(entry) + ": " + problem +
              "; the last picture stays");
  }
}

void WidgetService::publishDrawing(const std::filesystem::path& drawn,
                                   const std::filesystem::path& target) {
  const auto bytes =
      foundation::readRegularFile(drawn, {kDrawingLimit, foundation::SymbolicLinks::refusedAtFile});
  if (!bytes) throw std::runtime_error("the extension drew no readable file at " + drawn.string());
  try {
    foundation::writeFileAtomically(target, bytes->view(),
                                    {kPictureMode, std::nullopt, std::nullopt});
  } catch (const std::system_error& error) {
    throw std::runtime_error("cannot write " + target.string() + ": " + error.what());
  }
}

void WidgetService::reloadAgain(const std::string& id, const std::string& extension) {
  std::lock_guard lock(mutex_);
  if (auto* found = extensionLocked(extension); found && found->worker) found->worker->reload({id});
}

void WidgetService::runTap(const std::string& id, double x, double y, const ReplyHandle& reply) {
  const auto job = jobFor(id);
  if (!job || !job->timeline || !job->shownEntry) {
    reply->fail(kExitFailure, "widget " + id + " is gone or not drawn");
    return;
  }
  const auto point = numberText(x) + "," + numberText(y);
  auto arguments = selection(job->widget);
  arguments.insert(arguments.begin(), {"tap", "timeline"});
  arguments.insert(arguments.end(), {"--entry", std::to_string(*job->shownEntry), "--at", point});
  const auto outcome = runRequest(job->extension, arguments, job->askedAtText);
  if (!outcome.succeeded()) {
    reply->fail(outcome.exitedWith(kExitUsage) ? kExitUsage : kExitFailure, outcome.problem);
    return;
  }
  const auto answer = JSONValue::parse(outcome.out);
  const auto* link = answer ? answer->find("link") : nullptr;
  const auto* intent = answer ? answer->find("intent") : nullptr;
  const auto* type = intent ? intent->find("type") : nullptr;
  const auto* parameters = intent ? intent->find("parameters") : nullptr;
  const auto where = id + " tap at " + point + ": ";
  // An empty link is no link: an intent beside it wins.
  if (link && (link->isNull() || (link->string() && link->string()->empty()))) link = nullptr;

  if (link) {
    // Only a URL reaches the host, as its only argument: never an option,
    // a control character or a cut string.
    const auto problem = link->string() ? tapLinkProblem(*link->string())
                                        : std::optional<std::string>("is not text");
    if (problem) {
      clientLine(reply->client(), where + "refused its link, which " + *problem);
      reply->fail(kExitFailure, "tap: the link " + *problem + "; nothing was opened");
      return;
    }
    const auto& url = *link->string();
    const auto& application = job->extension.bundle.hostApplication;
    if (!application) {
      reply->fail(kExitFailure,
                  "cannot open " + url + ": the extension lies in no application bundle");
      return;
    }
    if (const auto refusal = foundation::applicationRefusal(*application)) {
      clientLine(reply->client(), where + "cannot open " + url + ": " + *refusal);
      reply->fail(kExitFailure, "cannot open " + url + ": " + *refusal);
      return;
    }
    // The same launcher as the extension's commands: the application's own
    // executable with the URL, detached and without a shell.
    auto started = std::make_shared<std::promise<std::string>>();
    foundation::Workspace::shared().open(
        {url}, *application, foundation::OpenConfiguration{},
        [started](std::optional<foundation::RunningApplication> running, std::error_code error) {
          started->set_value(running ? std::string()
                             : error ? error.message()
                                     : std::string("it did not start"));
        });
    auto result = started->get_future();
    const auto failure = result.wait_for(kLaunchWait) == std::future_status::ready
                             ? result.get()
                             : std::string("it did not start within 10 s");
    if (!failure.empty()) {
      clientLine(reply->client(), where + "cannot open " + url + ": " + failure);
      reply->fail(kExitFailure,
                  "cannot open " + application->string() + " with " + url + ": " + failure);
      return;
    }
    clientLine(reply->client(), where + "opened " + url + " with " + application->string());
    reloadKind(
        job->widget, reply,
        JSONValue::Object{{"action", "link"}, {"url", url}, {"application", application->string()}},
        widgetkit::kExitSuccess, {});
    return;
  }

  if (type && type->string() && parameters && parameters->object()) {
    const auto performed = runRequest(
        job->extension, {"perform", *type->string(), "--parameters", parameters->encoded()}, {},
        std::max(options_.timeLimit, options_.performTimeLimit));
    auto result = JSONValue::parse(performed.out).value_or(JSONValue());
    std::string error;
    if (!performed.succeeded()) {
      const auto* message = result.find("error");
      error = performed.exitedWith(kExitFailure) && message && message->string()
                  ? *message->string()
                  : performed.problem;
      if (!result.find("error")) result = JSONValue::Object{{"error", error}};
    }
    // The widget shows the intent's own message; what the extension said on
    // standard error (why it could not start the host, say) is logged too.
    const auto said = firstLine(performed.err);
    const bool unsaid = !said.empty() && error != performed.problem;
    clientLine(reply->client(),
               where + *type->string() +
                   (error.empty() ? " done" : " failed: " + error + (unsaid ? "; " + said : "")));
    reloadKind(
        job->widget, reply,
        JSONValue::Object{{"action", "intent"}, {"intent", *intent}, {"result", std::move(result)}},
        error.empty() ? widgetkit::kExitSuccess : kExitFailure, error);
    return;
  }

  // Nothing there: {}, or {"link":...} with an empty link (no link by now).
  const auto* members = answer ? answer->object() : nullptr;
  if (members && members->size() == (answer->find("link") ? 1U : 0U)) {
    clientLine(reply->client(), where + "nothing there");
    std::unique_lock lock(mutex_);
    const auto* widget = desktop_.widget(id);
    auto state = widget ? widgetJSONLocked(*widget) : JSONValue();
    lock.unlock();
    reply->answer(JSONValue::Object{{"action", "none"}, {"widget", std::move(state)}});
    return;
  }
  reply->fail(kExitFailure, "tap: the answer is none of {\"link\":...}, {\"intent\":...} and {}");
}

// After a tap's action the widgets of the tapped kind are reloaded; the
// answer goes out once they are drawn again.
void WidgetService::reloadKind(const PlacedWidget& widget, const ReplyHandle& reply,
                               JSONValue answer, int status, const std::string& error) {
  std::vector<std::string> ids;
  {
    std::lock_guard lock(mutex_);
    for (const auto& placed : desktop_.widgets) {
      if (placed.extension == widget.extension && placed.kind == widget.kind)
        ids.push_back(placed.id);
    }
  }
  reloadWidgets(ids, reply,
                [this, ids, id = widget.id, reply, answer = std::move(answer), status,
                 error](bool drawn) mutable {
                  if (!drawn) return;  // the reply, dropped unanswered, says the service stopped
                  // The action's own failure first; then one of the widgets not redrawn.
                  const auto failure = status == widgetkit::kExitSuccess
                                           ? redrawFailure(ids)
                                           : std::optional<std::string>();
                  std::unique_lock lock(mutex_);
                  if (const auto* tapped = desktop_.widget(id))
                    answer.object()->insert_or_assign("widget", widgetJSONLocked(*tapped));
                  lock.unlock();
                  if (failure) {
                    reply->fail(kExitFailure, *failure, std::move(answer));
                  } else if (status == widgetkit::kExitSuccess) {
                    reply->answer(answer);
                  } else {
                    reply->fail(status, error, std::move(answer));
                  }
                });
}

}  // namespace platform::widgetd
