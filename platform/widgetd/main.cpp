// widgetd: the widget service and its command-line face.
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/foundation/file_descriptor.h"
#include "platform/foundation/json_value.h"
#include "platform/widgetd/control_client.h"
#include "platform/widgetd/widget_service.h"
#include "platform/widgetkit/exit_status.h"
#include "platform/widgetkit/widget_center.h"

namespace {

using platform::foundation::JSONValue;
using namespace platform::widgetd;  // NOLINT
using platform::widgetkit::kExitFailure;
using platform::widgetkit::kExitSuccess;
using platform::widgetkit::kExitUsage;

constexpr const char* kUsage =
    "usage: widgetd run [--time-limit SECONDS] [EXTENSION.appex...]\n"
    "       widgetd place --kind KIND --family FAMILY [--configuration JSON] [--extension ID]\n"
    "       widgetd remove WIDGET\n"
    "       widgetd list\n"
    "       widgetd tap WIDGET X Y\n"
    "       widgetd reload [KIND]\n"
    "       widgetd status\n";

// The longest --time-limit: a day.
constexpr int kLongestTimeLimitSeconds = 24 * 60 * 60;

struct UsageError {
  std::string message;
};

std::optional<double> numberArgument(const std::string& text) {
  double value = 0;
  const auto* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || last != end || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// A number of seconds over 0 and at most a day, as milliseconds (at least 1).
std::optional<std::chrono::milliseconds> secondsArgument(const std::string& text) {
  const auto seconds = numberArgument(text);
  // Checked before any arithmetic: in this range the milliseconds fit.
  if (!seconds || !(*seconds > 0 && *seconds <= kLongestTimeLimitSeconds)) return std::nullopt;
  return std::chrono::milliseconds(std::max<long long>(1, std::llround(*seconds * 1000)));
}

// --name value pairs, each at most once.
std::map<std::string, std::string> options(const std::vector<std::string>& arguments,
                                           std::size_t first,
                                           const std::vector<std::string>& names) {
  std::map<std::string, std::string> found;
  for (std::size_t i = first; i < arguments.size(); i += 2) {
    if (std::find(names.begin(), names.end(), arguments[i]) == names.end()) {
      throw UsageError{"unexpected argument: " + arguments[i]};
    }
    if (i + 1 >= arguments.size()) throw UsageError{arguments[i] + " needs a value"};
    if (!found.emplace(arguments[i], arguments[i + 1]).second)
      throw UsageError{arguments[i] + " is given twice"};
  }
  return found;
}

// Watches the stop signals while the service starts, on a thread of its own
// that keeps them blocked, without taking them.
class StopDuringStart {
 public:
  StopDuringStart(int stop, WidgetService& service) : started_(::eventfd(0, EFD_CLOEXEC)) {
    if (!started_.isOpen())
      throw ServiceError(std::string("cannot make an event descriptor: ") + std::strerror(errno));
    try {
      watcher_ = std::thread([this, stop, &service] {
        pollfd entries[2] = {{stop, POLLIN, 0}, {started_.get(), POLLIN, 0}};
        while (::poll(entries, 2, -1) < 0 && errno == EINTR) {
        }
        if ((entries[0].revents & POLLIN) != 0) service.stopRequests();
      });
    } catch (const std::system_error& error) {
      throw ServiceError(std::string("cannot watch the stop signals: ") + error.what());
    }
  }
  ~StopDuringStart() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(started_.get(), &one, sizeof one);
    watcher_.join();
  }
  StopDuringStart(const StopDuringStart&) = delete;
  StopDuringStart& operator=(const StopDuringStart&) = delete;

 private:
  platform::foundation::FileDescriptor started_;
  std::thread watcher_;
};

int runService(const std::vector<std::string>& arguments) {
  ServiceOptions service;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--time-limit") {
      const auto limit =
          i + 1 < arguments.size() ? secondsArgument(arguments[i + 1]) : std::nullopt;
      if (!limit) {
        throw UsageError{"--time-limit needs a number of seconds over 0 and at most " +
                         std::to_string(kLongestTimeLimitSeconds) + " (a day)"};
      }
      service.timeLimit = *limit;
      ++i;
    } else if (arguments[i].starts_with("--")) {
      throw UsageError{"unexpected argument: " + arguments[i]};
    } else {
      service.bundles.emplace_back(arguments[i]);
    }
  }
  const auto paths = ServicePaths::fromEnvironment();
  if (!paths) {
    std::cerr << "widgetd: no state folder: set PLATFORM_WIDGETD_DIR, XDG_STATE_HOME or HOME\n";
    return kExitFailure;
  }
  service.paths = *paths;
  // How long a client may be slow to send or to read (tests lengthen it).
  if (const char* patience = std::getenv("PLATFORM_WIDGETD_PATIENCE")) {
    const auto given = secondsArgument(patience);
    if (!given) {
      std::cerr << "widgetd: PLATFORM_WIDGETD_PATIENCE needs a number of seconds over 0 and at "
                   "most "
                << kLongestTimeLimitSeconds << " (a day)\n";
      return kExitFailure;
    }
    service.connectionPatience = *given;
  }
  service.reloadSocket = platform::widgetkit::WidgetCenter::socketPath();

  // Every connection holds a descriptor besides those the service's own work
  // needs: take all the descriptors the system allows this user. The
  // service sizes its connections from what it got.
  rlimit descriptors{};
  if (::getrlimit(RLIMIT_NOFILE, &descriptors) == 0 &&
      descriptors.rlim_cur != descriptors.rlim_max) {
    descriptors.rlim_cur = descriptors.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &descriptors);
  }

  // SIGINT and SIGTERM stop the service; they are taken as a descriptor by
  // the loop, and every thread started later keeps them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  // A file grown past the size limit fails its write, which is told, rather
  // than killing the service.
  ::signal(SIGXFSZ, SIG_IGN);
  const int stop = ::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
  if (stop < 0) {
    std::cerr << "widgetd: cannot take the stop signals\n";
    return kExitFailure;
  }
  const bool reloadSocket = service.reloadSocket.has_value();
  try {
    WidgetService widgetService(std::move(service), std::cerr);
    {
      // A stop signal during the start ends what the start waits for (the
      // extensions' first requests); the loop then finds it still pending
      // and stops at once.
      const StopDuringStart watch(stop, widgetService);
      widgetService.start();
    }
    // Said once the service has started, so that a refusal stays one line.
    if (!reloadSocket) {
      std::cerr
          << "widgetd: no reload socket (set PLATFORM_WIDGET_CENTER_SOCKET or XDG_RUNTIME_DIR)\n";
    }
    widgetService.run(stop);
  } catch (const std::exception& error) {
    // A refusal to start, or what stopped it later (a desktop that cannot be
    // saved on a full disk, say): one line, whatever threw it.
    std::cerr << "widgetd: " << error.what() << '\n';
    ::close(stop);
    return kExitFailure;
  }
  ::close(stop);
  return kExitSuccess;
}

JSONValue::Object clientRequest(const std::vector<std::string>& arguments) {
  const auto& command = arguments.front();
  auto count = [&](std::size_t low, std::size_t high) {
    if (arguments.size() - 1 < low || arguments.size() - 1 > high)
      throw UsageError{"wrong arguments for " + command};
  };
  if (command == "list" || command == "status") {
    count(0, 0);
    return {{"command", command}};
  }
  if (command == "remove") {
    count(1, 1);
    return {{"command", command}, {"widget", arguments[1]}};
  }
  if (command == "reload") {
    count(0, 1);
    JSONValue::Object request{{"command", command}};
    if (arguments.size() == 2) request.emplace("kind", arguments[1]);
    return request;
  }
  if (command == "tap") {
    count(3, 3);
    const auto x = numberArgument(arguments[2]);
    const auto y = numberArgument(arguments[3]);
    if (!x || !y) throw UsageError{"tap needs X and Y as numbers of points"};
    return {{"command", command}, {"widget", arguments[1]}, {"x", *x}, {"y", *y}};
  }
  if (command == "place") {
    const auto given =
        options(arguments, 1, {"--kind", "--family", "--configuration", "--extension"});
    JSONValue::Object request{{"command", command}};
    for (const auto& [option, name] :
         {std::pair{"--kind", "kind"}, std::pair{"--family", "family"}}) {
      const auto found = given.find(option);
      if (found == given.end()) throw UsageError{std::string(option) + " is required"};
      request.emplace(name, found->second);
    }
    if (const auto found = given.find("--extension"); found != given.end())
      request.emplace("extension", found->second);
    if (const auto found = given.find("--configuration"); found != given.end()) {
      auto configuration = JSONValue::parse(found->second);
      if (!configuration || !configuration->object())
        throw UsageError{"--configuration must be a JSON object"};
      request.emplace("configuration", std::move(*configuration));
    }
    return request;
  }
  throw UsageError{"unknown command: " + command};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty()) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  if (arguments.front() == "--help" || arguments.front() == "help") {
    std::cout << kUsage;
    return kExitSuccess;
  }
  try {
    if (arguments.front() == "run") return runService(arguments);
    const auto request = clientRequest(arguments);
    const auto paths = ServicePaths::fromEnvironment();
    if (!paths) {
      std::cerr << "widgetd: no state folder: set PLATFORM_WIDGETD_DIR, XDG_STATE_HOME or HOME\n";
      return kExitFailure;
    }
    // What answers in a state folder that another user can reach may be
    // theirs: refused as the service refuses it. One that cannot be
    // examined (not made yet) is left to the connection to report.
    if (const auto problem = paths->stateProblem(::geteuid(), false);
        problem && problem->untrusted) {
      std::cerr << "widgetd: " << paths->refusal(*problem) << '\n';
      return kExitFailure;
    }
    return sendControlRequest(paths->control(), request, std::cout, std::cerr);
  } catch (const UsageError& error) {
    // One line, as for every other failure; --help shows the usage.
    std::cerr << "widgetd: " << error.message << '\n';
    return kExitUsage;
  } catch (const platform::foundation::JSONEncodingError&) {
    // The request carries the arguments as JSON strings, which are UTF-8.
    std::cerr << "widgetd: an argument is not valid UTF-8\n";
    return kExitUsage;
  } catch (const std::exception& error) {
    std::cerr << "widgetd: " << error.what() << '\n';
    return kExitFailure;
  }
}
