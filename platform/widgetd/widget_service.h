#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/json_value.h"
#include "platform/widgetd/client_work.h"
#include "platform/widgetd/control_reply.h"
#include "platform/widgetd/desktop.h"
#include "platform/widgetd/extension_process.h"
#include "platform/widgetd/extension_worker.h"
#include "platform/widgetd/installed_extension.h"
#include "platform/widgetd/service_log.h"
#include "platform/widgetd/service_paths.h"
#include "platform/widgetd/widget_timeline.h"

namespace platform::widgetd {

struct ServiceOptions {
  ServicePaths paths;
  // Where hosts send reload requests; none: no reload socket.
  std::optional<std::filesystem::path> reloadSocket;
  // Extension bundles to install besides those the desktop names.
  std::vector<std::filesystem::path> bundles;
  // How long one extension process may run before it is killed.
  std::chrono::milliseconds timeLimit{10000};
  // How long an action's `perform` may run: a command may wait up to 12 s for
  // the host to take it and then up to 8 s for the user's confirmation, so a
  // shorter limit would fail actions that succeed. Never below `timeLimit`.
  std::chrono::milliseconds performTimeLimit{30000};
  // How long a client may take to send its request, or to take a piece of
  // its answer, before it is dropped.
  std::chrono::milliseconds connectionPatience{5000};
  // The earliest a reload policy may ask again after a timeline, in seconds.
  double minimumReloadInterval = 5;
  // The current instant in seconds since 1970.
  std::function<double()> clock;
};

// What keeps the service from starting, in one line.
class ServiceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class UnixListener;
class Connection;

// The widget service: installs extensions, keeps the desktop of placed
// widgets, asks their extensions for timelines, draws their entries as they
// come, takes reload requests and taps, and answers the control socket.
class WidgetService {
 public:
  WidgetService(ServiceOptions options, std::ostream& log);
  ~WidgetService();
  WidgetService(const WidgetService&) = delete;
  WidgetService& operator=(const WidgetService&) = delete;

  // Takes the state folder, opens both sockets, loads the desktop and
  // installs the extensions. Throws ServiceError.
  void start();
  // Serves until `stop` (a descriptor) becomes readable; then stops every
  // extension process and returns.
  void run(int stop);
  // Ends every extension request that runs now or starts later, as a stop
  // does, from any thread: for a stop that comes while start() waits for
  // the extensions' first requests. run() still stops on its descriptor.
  void stopRequests();

 private:
  struct Extension {
    std::filesystem::path path;
    std::optional<InstalledExtension> installed;
    std::string problem;
    std::unique_ptr<ExtensionWorker> worker;
  };
  struct WidgetState {
    std::optional<WidgetTimeline> timeline;
    std::string askedAtText;  // PLATFORM_NOW of the timeline's requests
    std::optional<std::size_t> shownEntry;
    std::string shownAskedAtText;  // of the timeline the shown entry came from
    foundation::JSONValue shownEntryJSON;
    bool hasPicture = false;
    double drawnAt = 0;
    int version = 0;
    std::string problem;
    std::optional<WidgetTimeline::Event> next;
  };
  // What a worker needs to run a request for one widget, copied out under the lock.
  struct WidgetJob {
    PlacedWidget widget;
    InstalledExtension extension;
    std::optional<WidgetTimeline> timeline;
    std::string askedAtText;
    std::optional<std::size_t> shownEntry;
    std::string shownAskedAtText;
  };

  // Setup.
  // Judges the state folder, takes its lock and opens the sockets; returns
  // the desktop file as opened and judged, for loadDesktop to read.
  DesktopFile::Opened takeStateFolder();
  void loadDesktop(DesktopFile::Opened opened);
  // Throws ServiceError when the descriptors free could not serve one client
  // while each extension of the desktop runs a request.
  void refuseTooFewDescriptors();
  void installExtensions();
  void install(const std::filesystem::path& path);

  // The loop.
  int nextTimeout();
  void fireDueEvents();
  void acceptConnections(const UnixListener& listener, bool control);
  // Drops the connection that gives way to a new one at the limit (see
  // connectionGivingWay), telling a control client so.
  void giveWay();
  // Writes what the socket takes of the connection's answer, if one is made,
  // and lets the connection go when that was all of it: whether it went.
  bool sendWhatIsMade(std::size_t index);
  // While the connections hold more bytes than the service allows, drops the
  // one holding the most (see connectionHoldingTheMost), telling it so.
  void keepWithinBudget();
  enum class Crowding { connections, bytes };
  // Drops a connection for want of room, telling a control client why.
  void letGo(std::size_t index, Crowding why);
  // Lets a client's oldest connections waiting for answers go while it has
  // more than its share of the connections waiting (their requests go on),
  // so that one client's flood leaves room for the others.
  void keepClientsToTheirShare();
  // Reads what one round allows, and acts on it.
  void readConnection(Connection& connection);
  // Where the connection's answer goes; it wakes the loop to write it.
  ControlReply::Send answerSink(Connection& connection);
  // The reply to the connection's request, which may also be made in pieces.
  ReplyHandle replyFor(Connection& connection);
  // Writes the answers that are there, and drops the connections that are
  // done or out of time.
  void serveAnswers();
  void handleReloadLine(const std::string& line, std::int64_t client);
  void handleControlLine(const std::string& line, const ReplyHandle& reply);
  void wake();
  // A line that a client's request causes, merged with that client's
  // repeats; from any thread (it wakes the loop, which tells what is held).
  void clientLine(std::int64_t client, const std::string& text);
  // The reply to a request that queues work for its client, holding the
  // client's place among its queued requests while it is held; none when
  // the client has as many queued as it may (it is told the service is busy).
  ReplyHandle admitWork(const ReplyHandle& reply, const std::string& what);

  // Control requests.
  void place(const foundation::JSONValue& request, const ReplyHandle& reply);
  void remove(const foundation::JSONValue& request, const ReplyHandle& reply);
  void tap(const foundation::JSONValue& request, const ReplyHandle& reply);
  void reloadRequest(const foundation::JSONValue& request, const ReplyHandle& reply);
  void list(const ReplyHandle& reply);
  foundation::JSONValue statusAnswer();
  // The desktop's widgets that are `wanted` (all without it), in order, each
  // as it is when its turn comes, for an answer made as it goes out: one that
  // is removed before its turn is not listed, one placed before the end is.
  ControlReply::Items widgetListing(std::function<bool(const PlacedWidget&)> wanted = {});
  // Why the widgets named are not all redrawn, in one line (the first that
  // is not, and how many); nothing when each of them is.
  std::optional<std::string> redrawFailure(const std::vector<std::string>& ids);

  // Worker side.
  void reloadWidget(const std::string& id);
  void drawWidget(const std::string& id, bool freshTimeline);
  void runTap(const std::string& id, double x, double y, const ReplyHandle& reply);
  void reloadKind(const PlacedWidget& widget, const ReplyHandle& reply,
                  foundation::JSONValue answer, int status, const std::string& error);
  // Asks the widgets to reload, by extension; `done` runs once all are done,
  // with false when the service stopped first.
  void reloadWidgets(const std::vector<std::string>& ids, std::function<void(bool drawn)> done);
  // The same for a control request: `done` is dropped untold (with what it
  // holds) as soon as no one waits for `awaiting` any more.
  void reloadWidgets(const std::vector<std::string>& ids, const ReplyHandle& awaiting,
                     std::function<void(bool drawn)> done);
  // Runs one request of `extension` within `timeLimit` (zero: the service's
  // time limit).
  ExtensionOutcome runRequest(const InstalledExtension& extension,
                              std::vector<std::string> arguments, const std::string& fixedNow = {},
                              std::chrono::milliseconds timeLimit = {});
  std::optional<WidgetJob> jobFor(const std::string& id);
  std::vector<std::string> selection(const PlacedWidget& widget) const;
  void reloadAgain(const std::string& id, const std::string& extension);

  // Pictures and the page, for whoever looks at the desktop.
  static constexpr auto kPictureMode =
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
      std::filesystem::perms::group_read | std::filesystem::perms::others_read;
  // Puts what the extension drew into place whole, under the widget's name.
  static void publishDrawing(const std::filesystem::path& drawn,
                             const std::filesystem::path& target);

  // Under mutex_.
  // The widget at `index` is gone from the desktop: listings past it step back.
  void removedFromListingsLocked(std::size_t index);
  void planRetryLocked(WidgetState& state, const std::string& problem);
  void saveDesktopLocked();
  void writePageLocked();
  foundation::JSONValue widgetJSONLocked(const PlacedWidget& widget) const;
  Extension* extensionLocked(const std::string& identifier);

  ServiceOptions options_;
  ServiceLog log_;
  ClientLines clientLines_{log_};  // lines on behalf of clients
  ClientWork clientWork_;
  // The connections of one client that may wait for answers at once (set
  // with the connection limit).
  std::size_t waitingPerClient_ = 1;
  StopSignal stopSignal_;
  int wake_ = -1;
  int lock_ = -1;
  std::unique_ptr<UnixListener> control_;
  std::unique_ptr<UnixListener> reload_;
  std::vector<std::unique_ptr<Connection>> connections_;  // oldest first
  std::size_t connectionLimit_ = 0;
  // After an accept failed for want of descriptors: when to watch the
  // listeners again, and whether that was told already.
  std::optional<std::int64_t> listeningPausedUntil_;
  bool shortOfDescriptors_ = false;

  mutable std::mutex mutex_;
  Desktop desktop_;
  std::optional<std::filesystem::path> damagedDesktop_;
  std::map<std::string, Extension> extensions_;  // by bundle identifier, or path when unreadable
  std::map<std::string, WidgetState> states_;
  // Where each listing still being written has got to on the desktop.
  struct ListingPlace {
    std::size_t next = 0;
  };
  std::vector<std::weak_ptr<ListingPlace>> listings_;
};

}  // namespace platform::widgetd
