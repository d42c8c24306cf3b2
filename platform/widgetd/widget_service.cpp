#include "platform/widgetd/widget_service.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/folders.h"
#include "platform/foundation/owned_entry.h"
#include "platform/foundation/uptime.h"
#include "platform/widgetd/app_group_provisioning.h"
#include "platform/widgetd/connection.h"
#include "platform/widgetd/desktop_page.h"
#include "platform/widgetd/leftovers.h"
#include "platform/widgetd/line_reader.h"
#include "platform/widgetd/unix_socket.h"
#include "platform/widgetkit/exit_status.h"
#include "platform/widgetkit/widget_family.h"

namespace platform::widgetd {

using foundation::JSONValue;

namespace {

constexpr std::size_t kReloadLineLimit = 256;
constexpr std::size_t kControlLineLimit = 1024 * 1024;
// What one connection is read for in one round of the loop, so that one
// that sends without pause has the others served between its reads.
constexpr std::size_t kReadPerRound = 64 * 1024;
// The bytes that all connections together may hold (requests as they come,
// answers as they go out) before the one holding the most gives way.
constexpr std::size_t kHeldBytesBudget = 32 * 1024 * 1024;
// Connections taken from a listener in one round, so that a flood of them
// keeps the loop from everything else no longer than that.
constexpr int kAcceptsPerRound = 64;
// How long the listeners go unwatched after an accept failed for want of
// descriptors (or memory): still ready, they would wake the loop at once.
constexpr std::int64_t kListeningPauseMilliseconds = 100;
// The longest the loop sleeps, so that a change of the wall clock is seen.
constexpr std::int64_t kLongestSleepMilliseconds = 60000;
// The requests that one client may have queued at once (places and taps,
// each until answered): far more than a person or a host asks for at once;
// past them it is told the service is busy. Its connections waiting for
// answers get a quarter of the connection limit at most, and no more than
// that either, so that the others always find room.
constexpr std::size_t kQueuedPerClient = 64;
constexpr std::size_t kWaitingShare = 4;

std::int64_t uptimeMilliseconds() {
  return static_cast<std::int64_t>(foundation::uptimeNanoseconds() / 1000000);
}

// The desktop file opened, and judged on what was opened: a regular file
// there must be this user's and writable by no one else. Anything else (a
// link, which is not opened, or a file of another type) is a damaged desktop,
// kept aside when loaded.
DesktopFile::Opened openTrustedDesktop(const DesktopFile& file, uid_t user) {
  auto opened = file.open();
  struct stat status {};
  if (opened.file.isOpen() && ::fstat(opened.file.get(), &status) == 0 && S_ISREG(status.st_mode)) {
    if (const auto problem =
            foundation::ownedEntryProblem(status, {foundation::OwnedEntryRules::Kind::file, user})) {
      throw ServiceError(foundation::pathRefusal(
          "the desktop file", file.path(), foundation::entryRefused(file.path(), *problem)));
    }
  }
  return opened;
}

}  // namespace

WidgetService::WidgetService(ServiceOptions options, std::ostream& log)
    : options_(std::move(options)), log_(log) {
  if (!options_.clock) options_.clock = [] { return foundation::now(); };
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0)
    throw ServiceError(std::string("cannot make an event descriptor: ") + std::strerror(errno));
}

WidgetService::~WidgetService() {
  stopSignal_.raise();
  for (auto& [identifier, extension] : extensions_) {
    if (extension.worker) extension.worker->stop();
  }
  connections_.clear();
  control_.reset();
  reload_.reset();
  if (lock_ >= 0) ::close(lock_);
  ::close(wake_);
}

void WidgetService::start() {
  auto desktop = takeStateFolder();
  loadDesktop(std::move(desktop));
  refuseTooFewDescriptors();
  installExtensions();
  std::vector<std::string> placed;
  {
    std::lock_guard lock(mutex_);
    for (const auto& widget : desktop_.widgets) placed.push_back(widget.id);
    writePageLocked();
  }
  reloadWidgets(placed, {});
}

void WidgetService::stopRequests() { stopSignal_.raise(); }

DesktopFile::Opened WidgetService::takeStateFolder() {
  const auto& paths = options_.paths;
  // The desktop names the executables the service runs: only a folder of the
  // service's own user that no one else can write to is trusted, and only
  // when nothing on its way is within another user's reach either (each
  // folder root's or the user's and writable by no one else unless sticky,
  // each link followed root's or the user's), so that no one can swap it
  // between this judgement and each later use of its path. Its missing
  // folders are made on the way and judged as made. Nothing is made in, read
  // from or run for a folder that fails.
  const auto user = ::geteuid();
  if (const auto problem = paths.stateProblem(user, true))
    throw ServiceError(paths.refusal(*problem));
  const DesktopFile desktop(paths.desktop());
  auto opened = openTrustedDesktop(desktop, user);
  try {
    foundation::makeFolders(paths.pictures(), std::filesystem::perms::owner_all);
  } catch (const std::system_error& error) {
    throw ServiceError("cannot make the pictures folder " + paths.pictures().string() + ": " +
                       error.what());
  }
  lock_ = ::open(paths.lock().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_ < 0)
    throw ServiceError("cannot open " + paths.lock().string() + ": " + std::strerror(errno));
  if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    throw ServiceError("another widget service uses the state folder " + paths.state.string());
  }
  // A service that held the lock until now may have saved the desktop since
  // it was opened: what it saved is the desktop.
  if (!desktop.stillInPlace(opened)) opened = openTrustedDesktop(desktop, user);
  // What an earlier run left half-written when it was killed; only now,
  // with the lock, can none of it be another service's.
  const auto swept = sweepTemporaries(paths);
  if (swept.removed > 0) {
    log_.line("removed " + std::to_string(swept.removed) +
              " temporary file(s) an earlier run left in " + paths.state.string());
  }
  for (const auto& problem : swept.problems) log_.line(problem);
  try {
    control_ = std::make_unique<UnixListener>(paths.control());
    if (options_.reloadSocket) reload_ = std::make_unique<UnixListener>(*options_.reloadSocket);
  } catch (const SocketError& error) {
    throw ServiceError(error.what());
  }
  return opened;
}

void WidgetService::loadDesktop(DesktopFile::Opened opened) {
  const DesktopFile file(options_.paths.desktop());
  DesktopFile::Loaded loaded;
  try {
    loaded = file.load(std::move(opened));
  } catch (const std::runtime_error& error) {
    throw ServiceError(error.what());
  }
  std::lock_guard lock(mutex_);
  desktop_ = std::move(loaded.desktop);
  if (loaded.keptAside) {
    damagedDesktop_ = loaded.keptAside;
    log_.line("the desktop file " + file.path().string() + " is damaged (" + loaded.damage +
              "); kept aside as " + loaded.keptAside->string() +
              "; starting with an empty desktop");
  }
  bool added = false;
  for (const auto& bundle : options_.bundles) {
    const auto path = std::filesystem::absolute(bundle).lexically_normal();
    if (std::find(desktop_.extensions.begin(), desktop_.extensions.end(), path) ==
        desktop_.extensions.end()) {
      desktop_.extensions.push_back(path);
      added = true;
    }
  }
  if (added) saveDesktopLocked();
  for (const auto& widget : desktop_.widgets) {
    auto& state = states_[widget.id];
    state.hasPicture = std::filesystem::exists(options_.paths.pictures() / (widget.id + ".png"));
  }
}

void WidgetService::refuseTooFewDescriptors() {
  std::size_t extensions = 0;
  {
    std::lock_guard lock(mutex_);
    extensions = desktop_.extensions.size();
  }
  const auto free = descriptorsFree();
  const auto needed = descriptorsNeeded(extensions);
  if (free < needed) {
    throw ServiceError("too few descriptors: " + std::to_string(free) +
                       " are free, and serving a client while " + std::to_string(extensions) +
                       " extension(s) run takes " + std::to_string(needed) +
                       " (raise the limit of open files, ulimit -n)");
  }
}

void WidgetService::installExtensions() {
  std::vector<std::filesystem::path> paths;
  {
    std::lock_guard lock(mutex_);
    paths = desktop_.extensions;
  }
  for (const auto& path : paths) install(path);
  std::lock_guard lock(mutex_);
  for (const auto& widget : desktop_.widgets) {
    const auto* extension = extensionLocked(widget.extension);
    if (extension == nullptr || !extension->installed) {
      states_[widget.id].problem = "the extension " + widget.extension + " is not installed";
    }
  }
}

// Runs on the loop's thread before any worker starts, so the extension's
// first request is the only one running.
void WidgetService::install(const std::filesystem::path& path) {
  std::string key = path.string();
  try {
    auto bundle = ExtensionBundle::read(path);
    key = bundle.identifier;
    {
      std::lock_guard lock(mutex_);
      if (extensions_.count(key) != 0) {
        key = path.string();
        throw ExtensionError("another installed extension has the identifier " + bundle.identifier);
      }
    }
    for (const auto& group : bundle.appGroups) {
      const auto container = provisionAppGroup(group);
      log_.line("App Group container " + group + " at " + container.string());
    }
    InstalledExtension installed{std::move(bundle), {}};
    const auto outcome = runRequest(installed, {"kinds"});
    if (!outcome.succeeded()) throw ExtensionError(outcome.problem);
    installed.kinds = parseKinds(outcome.out);

    std::string kinds;
    for (const auto& declaration : installed.kinds)
      kinds += (kinds.empty() ? "" : ", ") + declaration.kind;
    log_.line("installed " + key + " from " + path.string() + " (" +
              (kinds.empty() ? "no widgets" : kinds) + ")");
    auto worker = std::make_unique<ExtensionWorker>(ExtensionWorker::Handlers{
        [this](const std::string& id) { reloadWidget(id); },
        [this](const std::string& id) { drawWidget(id, false); },
        [this, key](const std::string& line) { log_.line(key + ": " + line); }});
    std::lock_guard lock(mutex_);
    extensions_[key] = Extension{path, std::move(installed), {}, std::move(worker)};
  } catch (const ExtensionError& error) {
    log_.line("cannot install " + path.string() + ": " + error.what());
    std::lock_guard lock(mutex_);
    extensions_[key] = Extension{path, std::nullopt, error.what(), nullptr};
  }
}

void WidgetService::run(int stop) {
  {
    std::lock_guard lock(mutex_);
    // Every connection holds a descriptor: they get what is left once the
    // service's own work, whose extensions are known by now, is provided for.
    std::size_t running = 0;
    for (const auto& [identifier, extension] : extensions_) running += extension.worker ? 1 : 0;
    connectionLimit_ = connectionLimit(descriptorsFree(), running);
    waitingPerClient_ =
        std::clamp<std::size_t>(connectionLimit_ / kWaitingShare, 1, kQueuedPerClient);
    log_.line("serving " + std::to_string(desktop_.widgets.size()) + " widget(s); control socket " +
              options_.paths.control().string() + "; reload socket " +
              (reload_ ? reload_->path().string() : std::string("none")) + "; pictures in " +
              options_.paths.pictures().string() + "; up to " + std::to_string(connectionLimit_) +
              " connections at once");
  }
  for (;;) {
    // Not watched during a pause, but kept in their places.
    const bool listening = !listeningPausedUntil_ || uptimeMilliseconds() >= *listeningPausedUntil_;
    if (listening) listeningPausedUntil_.reset();
    std::vector<pollfd> entries{{stop, POLLIN, 0},
                                {wake_, POLLIN, 0},
                                {listening ? control_->descriptor() : -1, POLLIN, 0}};
    if (reload_) entries.push_back({listening ? reload_->descriptor() : -1, POLLIN, 0});
    const auto fixed = entries.size();
    for (const auto& connection : connections_) entries.push_back(connection->pollEntry());

    if (::poll(entries.data(), entries.size(), nextTimeout()) < 0 && errno != EINTR) {
      log_.line(std::string("cannot wait for requests: ") + std::strerror(errno));
      break;
    }
    if ((entries[0].revents & (POLLIN | POLLHUP)) != 0) break;
    if ((entries[1].revents & POLLIN) != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] const auto read = ::read(wake_, &count, sizeof count);
    }
    for (std::size_t i = 0; i < connections_.size(); ++i) {
      if (entries[fixed + i].revents != 0) readConnection(*connections_[i]);
    }
    serveAnswers();
    keepWithinBudget();
    keepClientsToTheirShare();
    if ((entries[2].revents & POLLIN) != 0) acceptConnections(*control_, true);
    if (reload_ && (entries[3].revents & POLLIN) != 0) acceptConnections(*reload_, false);
    clientLines_.tellDue(uptimeMilliseconds());
    fireDueEvents();
  }
  clientLines_.tellAll(uptimeMilliseconds());
  log_.line("stopping");
  stopSignal_.raise();
  for (auto& [identifier, extension] : extensions_) {
    if (extension.worker) extension.worker->stop();
  }
  // One last try for the answers, "stopped before answering" among them;
  // never a wait for a peer.
  const auto now = uptimeMilliseconds();
  for (const auto& connection : connections_) connection->write(now);
  connections_.clear();
  log_.line("stopped");
}

int WidgetService::nextTimeout() {
  std::int64_t timeout = kLongestSleepMilliseconds;
  {
    std::lock_guard lock(mutex_);
    const double now = options_.clock();
    for (const auto& [id, state] : states_) {
      if (!state.next) continue;
      const double wait = std::ceil((state.next->date - now) * 1000);
      timeout = std::min<std::int64_t>(
          timeout, wait <= 0 ? 0 : static_cast<std::int64_t>(std::min(wait, 1e9)));
    }
  }
  const auto now = uptimeMilliseconds();
  for (const auto& connection : connections_) {
    if (const auto deadline = connection->deadline())
      timeout = std::min(timeout, std::max<std::int64_t>(0, *deadline - now));
  }
  if (listeningPausedUntil_)
    timeout = std::min(timeout, std::max<std::int64_t>(0, *listeningPausedUntil_ - now));
  if (const auto due = clientLines_.nextDue())
    timeout = std::min(timeout, std::max<std::int64_t>(0, *due - now));
  return static_cast<int>(timeout);
}

void WidgetService::fireDueEvents() {
  std::vector<std::pair<std::string, WidgetTimeline::Event::Kind>> due;
  std::vector<ExtensionWorker*> workers;
  {
    std::lock_guard lock(mutex_);
    const double now = options_.clock();
    for (auto& [id, state] : states_) {
      if (!state.next || state.next->date > now) continue;
      const auto* widget = desktop_.widget(id);
      auto* extension = widget ? extensionLocked(widget->extension) : nullptr;
      if (extension != nullptr && extension->worker) {
        due.emplace_back(id, state.next->kind);
        workers.push_back(extension->worker.get());
      }
      state.next.reset();
    }
  }
  for (std::size_t i = 0; i < due.size(); ++i) {
    if (due[i].second == WidgetTimeline::Event::Kind::draw) {
      workers[i]->draw(due[i].first);
    } else {
      log_.line(due[i].first + ": its reload policy asks for a new timeline");
      workers[i]->reload({due[i].first});
    }
  }
}

void WidgetService::acceptConnections(const UnixListener& listener, bool control) {
  const auto socket = control ? Connection::Socket::control : Connection::Socket::reload;
  bool madeRoom = false;
  for (int round = 0; round < kAcceptsPerRound; ++round) {
    const int fd = listener.accept();
    if (fd < 0) {
      const int error = errno;
      if (error == EINTR || error == ECONNABORTED) continue;
      // Short of descriptors while connections hold some: one gives way, as
      // at the limit, so that the new one gets in.
      if ((error == EMFILE || error == ENFILE) && !madeRoom && !connections_.empty()) {
        madeRoom = true;
        giveWay();
        continue;
      }
      if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
        listeningPausedUntil_ = uptimeMilliseconds() + kListeningPauseMilliseconds;
        if (!shortOfDescriptors_) {
          log_.line(std::string("cannot accept connections: ") + std::strerror(error) +
                    "; trying again every " + std::to_string(kListeningPauseMilliseconds) + " ms");
        }
        shortOfDescriptors_ = true;
      }
      return;
    }
    if (shortOfDescriptors_) log_.line("accepting connections again");
    shortOfDescriptors_ = false;
    madeRoom = false;
    // A new connection is never turned away: at the limit an older one
    // gives way to it.
    while (connections_.size() >= connectionLimit_ && !connections_.empty()) giveWay();
    connections_.push_back(
        std::make_unique<Connection>(fd, socket, control ? kControlLineLimit : kReloadLineLimit,
                                     uptimeMilliseconds(), options_.connectionPatience.count()));
  }
}

void WidgetService::giveWay() {
  const auto chosen = connectionGivingWay(connections_);
  if (!chosen) return;
  auto& connection = *connections_[*chosen];
  using Stage = Connection::Stage;
  if (connection.stage() == Stage::reading) {
    // A last look: the reload lines it sent count, and a request it sent
    // whole keeps it here, with another giving way instead.
    readConnection(connection);
    if (connection.stage() == Stage::preparing || connection.stage() == Stage::writing) {
      sendWhatIsMade(*chosen);
      return;
    }
  }
  if (sendWhatIsMade(*chosen)) return;
  letGo(*chosen, Crowding::connections);
}

bool WidgetService::sendWhatIsMade(std::size_t index) {
  // An answer that is made goes out before its connection could be let go:
  // the socket mostly takes all of it at once, which makes the room without
  // a loss.
  auto& connection = *connections_[index];
  connection.write(uptimeMilliseconds());
  if (connection.stage() != Connection::Stage::over) return false;
  connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

void WidgetService::keepWithinBudget() {
  std::size_t held = 0;
  for (const auto& connection : connections_) held += connection->held();
  while (held > kHeldBytesBudget) {
    const auto chosen = connectionHoldingTheMost(connections_);
    if (!chosen) return;
    held -= connections_[*chosen]->held();
    letGo(*chosen, Crowding::bytes);
  }
}

void WidgetService::letGo(std::size_t index, Crowding why) {
  auto& connection = *connections_[index];
  using Stage = Connection::Stage;
  const bool control = connection.socket() == Connection::Socket::control;
  const bool waiting = connection.stage() == Stage::preparing;
  const bool answering = waiting || connection.stage() == Stage::writing;
  const auto now = uptimeMilliseconds();
  if (why == Crowding::bytes) {
    clientLines_.line(connection.client(),
                      "connections held over " + std::to_string(kHeldBytesBudget >> 20) +
                          " MiB of requests and answers at once: let a " +
                          (control ? "control" : "reload") + " client go " +
                          (!answering ? "before it sent a whole request"
                           : waiting  ? "before its answer"
                                      : "in the middle of its answer") +
                          ", the one holding the most",
                      now);
  } else if (control && answering) {
    clientLines_.line(connection.client(),
                      std::string("too many connections at once: let a control client go ") +
                          (waiting ? "before its answer" : "in the middle of its answer") +
                          " for a newer one",
                      now);
  }
  if (control) {
    const std::string letGo =
        why == Crowding::connections
            ? "the widget service had too many connections at once and let this one go for a "
              "newer one"
            : "the widget service held too many bytes of requests and answers at once and let "
              "this one go, the one holding the most,";
    std::string notice;
    ControlReply([&notice](std::string line) { notice = std::move(line); })
        .fail(widgetkit::kExitFailure,
              letGo + (waiting ? " before answering; the request goes on"
                               : " before it sent a whole request"));
    connection.giveUp(notice);
  } else {
    connection.giveUp({});
  }
  connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
}

void WidgetService::readConnection(Connection& connection) {
  if (connection.stage() != Connection::Stage::reading) return;
  const bool control = connection.socket() == Connection::Socket::control;
  auto& reader = connection.reader();
  // One read a round: what is left is read in the next one, after the others.
  char buffer[kReadPerRound];
  ssize_t count = 0;
  do {
    count = ::read(connection.descriptor(), buffer, sizeof buffer);
  } while (count < 0 && errno == EINTR);
  if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  const bool ended = count <= 0;
  std::string_view bytes(buffer, ended ? 0 : static_cast<std::size_t>(count));
  // A control connection carries one request: nothing after its line counts.
  if (const auto end = bytes.find('\n'); control && end != std::string_view::npos)
    bytes = bytes.substr(0, end + 1);
  auto lines = ended ? reader.finish() : reader.feed(bytes);
  if (control) {
    if (reader.takeDroppedLine() || reader.overlong()) {
      // Answered at once, without waiting for the rest of the line.
      ControlReply(answerSink(connection)).fail(widgetkit::kExitUsage, "the request is too long");
      return;
    }
    if (!lines.empty()) {
      handleControlLine(lines.front(), replyFor(connection));
      return;
    }
  } else {
    for (const auto& line : lines) handleReloadLine(line, connection.client());
    if (reader.takeDroppedLine()) {
      clientLines_.line(connection.client(), "dropped an over-long reload request",
                        uptimeMilliseconds());
    }
  }
  if (ended) connection.end();
}

void WidgetService::keepClientsToTheirShare() {
  std::size_t waiting = 0;
  for (const auto& connection : connections_)
    waiting += connection->stage() == Connection::Stage::preparing ? 1 : 0;
  if (waiting <= waitingPerClient_) return;
  std::map<std::int64_t, std::size_t> byClient;
  for (const auto& connection : connections_) {
    if (connection->stage() == Connection::Stage::preparing) ++byClient[connection->client()];
  }
  // Oldest first: the newest of a client stay.
  for (std::size_t i = 0; i < connections_.size();) {
    const auto& connection = *connections_[i];
    if (connection.stage() == Connection::Stage::preparing) {
      if (auto& count = byClient[connection.client()]; count > waitingPerClient_) {
        --count;
        letGo(i, Crowding::connections);
        continue;
      }
    }
    ++i;
  }
}

ControlReply::Send WidgetService::answerSink(Connection& connection) {
  return connection.answerSink([this] { wake(); });
}

ReplyHandle WidgetService::replyFor(Connection& connection) {
  auto sinks = connection.answerSinks([this] { wake(); });
  // Whether the answer is awaited can be told once it has somewhere to go.
  return std::make_shared<ControlReply>(std::move(sinks.whole), connection.client(),
                                        connection.answerAwaited(), std::move(sinks.inPieces));
}

void WidgetService::serveAnswers() {
  const auto now = uptimeMilliseconds();
  std::erase_if(connections_, [this, now](const auto& connection) {
    connection->write(now);
    if (!connection->expired(now)) return false;
    if (connection->stage() == Connection::Stage::writing) {
      const auto patience = options_.connectionPatience.count();
      clientLines_.line(connection->client(),
                        "dropped a control client that took none of its answer for " +
                            (patience % 1000 == 0 ? std::to_string(patience / 1000) + " s"
                                                  : std::to_string(patience) + " ms"),
                        now);
    }
    return true;
  });
}

void WidgetService::handleReloadLine(const std::string& line, std::int64_t client) {
  const auto request = parseReloadLine(line);
  if (!request) {
    clientLines_.line(client, "ignored a reload line that is no request", uptimeMilliseconds());
    return;
  }
  std::vector<std::string> ids;
  std::string names;
  {
    std::lock_guard lock(mutex_);
    for (const auto& widget : desktop_.widgets) {
      if (request->all || widget.kind == request->kind) {
        ids.push_back(widget.id);
        names += " " + widget.id;
      }
    }
  }
  // Reloads asked for while a batch runs join the next one, however many;
  // the log merges a client's repeats.
  clientLines_.line(client,
                    (request->all ? std::string("reload-all") : "reload-kind " + request->kind) +
                        ":" + (ids.empty() ? std::string(" no widget") : names),
                    uptimeMilliseconds());
  reloadWidgets(ids, {});
}

void WidgetService::wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
}

void WidgetService::clientLine(std::int64_t client, const std::string& text) {
  clientLines_.line(client, text, uptimeMilliseconds());
  wake();
}

ReplyHandle WidgetService::admitWork(const ReplyHandle& reply, const std::string& what) {
  auto ticket = clientWork_.admit(reply->client(), kQueuedPerClient);
  if (!ticket) {
    const auto most = std::to_string(kQueuedPerClient);
    clientLines_.line(reply->client(),
                      "busy: refused a " + what + " of a client with " + most + " queued already",
                      uptimeMilliseconds());
    reply->fail(widgetkit::kExitBusy, "the widget service is busy with " + most +
                                          " requests of this process; try again once they "
                                          "are answered");
    return nullptr;
  }
  // Answered (or dropped) once no one holds it: then its place goes too.
  struct Queued {
    ReplyHandle reply;
    ClientWork::Ticket ticket;
  };
  auto queued = std::make_shared<Queued>(Queued{reply, std::move(*ticket)});
  return ReplyHandle(queued, queued->reply.get());
}

void WidgetService::reloadWidgets(const std::vector<std::string>& ids,
                                  std::function<void(bool drawn)> done) {
  reloadWidgets(ids, nullptr, std::move(done));
}

void WidgetService::reloadWidgets(const std::vector<std::string>& ids, const ReplyHandle& awaiting,
                                  std::function<void(bool drawn)> done) {
  std::map<ExtensionWorker*, std::vector<std::string>> byWorker;
  {
    std::lock_guard lock(mutex_);
    for (const auto& id : ids) {
      const auto* widget = desktop_.widget(id);
      auto* extension = widget ? extensionLocked(widget->extension) : nullptr;
      if (extension != nullptr && extension->worker)
        byWorker[extension->worker.get()].push_back(id);
    }
  }
  if (byWorker.empty()) {
    if (done) done(true);
    return;
  }
  if (!done) {
    // No one to tell: nothing is kept beyond the widgets' names.
    for (auto& [worker, widgets] : byWorker) worker->reload(widgets);
    return;
  }
  // Told once every worker is done; drawn unless one stopped first.
  struct Waiting {
    std::atomic<std::size_t> remaining;
    std::atomic<bool> drawn{true};
    std::function<void(bool)> done;
  };
  auto waiting = std::make_shared<Waiting>();
  waiting->remaining = byWorker.size();
  waiting->done = std::move(done);
  ExtensionWorker::Wanted wanted;
  if (awaiting) wanted = [awaiting] { return awaiting->awaited(); };
  for (auto& [worker, widgets] : byWorker) {
    worker->reload(
        widgets,
        [this, waiting](bool drawn) {
          if (!drawn || stopSignal_.raised()) waiting->drawn = false;
          if (waiting->remaining.fetch_sub(1) == 1 && waiting->done) waiting->done(waiting->drawn);
        },
        wanted);
  }
}

WidgetService::Extension* WidgetService::extensionLocked(const std::string& identifier) {
  const auto found = extensions_.find(identifier);
  return found == extensions_.end() ? nullptr : &found->second;
}

void WidgetService::saveDesktopLocked() {
  DesktopFile(options_.paths.desktop()).save(desktop_);
}

void WidgetService::writePageLocked() {
  std::vector<PageWidget> widgets;
  for (const auto& widget : desktop_.widgets) {
    const auto size = widgetkit::familySize(*widgetkit::familyNamed(widget.family));
    const auto& state = states_[widget.id];
    PageWidget page{widget.id,   widget.kind,  widget.family, size.width,
                    size.height, std::nullopt, state.version, state.problem};
    if (state.hasPicture) page.picture = widget.id + ".png";
    widgets.push_back(std::move(page));
  }
  const auto page = options_.paths.pictures() / "index.html";
  try {
    foundation::writeFileAtomically(page, desktopPage(widgets),
                                    {kPictureMode, std::nullopt, std::nullopt});
  } catch (const std::system_error& error) {
    log_.line("cannot write " + page.string() + ": " + error.what());
  }
}

}  // namespace platform::widgetd
