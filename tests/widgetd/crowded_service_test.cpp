// widgetd as a process, crowded by clients that are buggy or hostile (of the
// same user): one that sends without pause, many holding large partial
// requests, idle ones at a small descriptor limit, a flood of connections.
// None holds the others up, and the service says what it cut.
//
// The bounds on time here are wide (seconds where the service takes
// milliseconds): each is there to catch a client holding the service up,
// which shows as a wait of many seconds, not as a slow machine.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/reply.h"
#include "tests/widgetd/widget_service_fixture.h"

namespace plenda::testing {
namespace {

namespace fs = std::filesystem;
using platform::foundation::FileDescriptor;
using platform::foundation::JSONValue;
using Clock = std::chrono::steady_clock;

// How long an answer to `status` may take here: the service answers it in
// milliseconds; a client holding the loop made it wait for as long as that
// client went on (5 s and more in each case below).
constexpr auto kStatusBound = std::chrono::seconds(3);

// A descriptor limit at which the service holds one connection at a time
// and its extension's requests still have what they need.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' checks open descriptors of their own.
constexpr int kFewDescriptors = 22;
#else
constexpr int kFewDescriptors = 18;
#endif

// The peak resident memory of a process, in bytes (VmHWM). Unused where
// the sanitizers make memory figures meaningless.
[[maybe_unused]] std::size_t peakResident(int pid) {
  std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

// The resident memory of a process now, in bytes (VmRSS); 0 when unknown.
[[maybe_unused]] std::size_t resident(int pid) {
  std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

// Starts the peak of peakResident anew from the process's memory now.
[[maybe_unused]] bool resetPeakResident(int pid) {
  std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// A process stopped (SIGSTOP) for as long as the value lives, then let go on.
class Stopped {
 public:
  explicit Stopped(const RunningProcess& process) : process_(process) { process_.signal(SIGSTOP); }
  ~Stopped() { process_.signal(SIGCONT); }
  Stopped(const Stopped&) = delete;
  Stopped& operator=(const Stopped&) = delete;

 private:
  const RunningProcess& process_;
};

class CrowdedService : public WidgetServiceFixture {
 protected:
  CrowdedService() : appex(installStubExtension(dir.path())) {
    writeFile(dir / "script.json", R"({"timeline":{"entries":[{"offset":0}],"policy":"never"}})");
  }

  std::map<std::string, std::string> environment() const override {
    auto variables = WidgetServiceFixture::environment();
    variables["STUB_EXTENSION_SCRIPT"] = (dir / "script.json").string();
    variables["STUB_HOST_LOG"] = (dir / "host.log").string();
    return variables;
  }

  // The text of the counter widget's laid-out tree ("" when it has none).
  std::string counterTree(const std::string& id) const {
    const auto widget = listed(id);
    const auto* tree = widget.find("tree");
    return tree && tree->string() ? readFile(*tree->string()) : "";
  }

  // Starts the service with the extension (the stub unless said) as
  // startService does, its log going to a file that the test can read while
  // it runs (a pipe that nobody reads until the end would hold it up).
  void startLogging(std::optional<int> descriptors = std::nullopt,
                    std::optional<fs::path> extension = std::nullopt) {
    std::vector<std::string> command{"-c", "exec \"$@\" 2>>\"$0\"", log.string()};
    if (descriptors) {
      const auto limit = std::to_string(*descriptors);
      command.insert(command.end(), {PRLIMIT_EXECUTABLE, "--nofile=" + limit + ":" + limit, "--"});
    }
    command.insert(command.end(), {WIDGETD_EXECUTABLE, "run", extension.value_or(appex).string()});
    service = std::make_unique<RunningProcess>("/bin/sh", command, environment());
    ASSERT_TRUE(waitUntil([this] { return widgetd({"status"}).exitCode == 0; }))
        << "widgetd did not start: " << readFile(log);
  }

  fs::path appex;
  fs::path log = dir / "widgetd.log";
};

// One client writing the same reload line without pause (on a new
// connection whenever the service drops one after its 5 s): status is
// answered all along (before, it waited for as long as the flood went on),
// and the log holds a line a second with the count of the repeats (before,
// one line per line received: some 15 MiB a second).
TEST_F(CrowdedService, OneClientSendingWithoutPauseHoldsNoOneUpNorFillsTheLog) {
  startLogging();
  if (HasFatalFailure()) return;
  answer({"place", "--kind", "Clock", "--family", "small"});
  const auto logAtFirst = fs::file_size(log);

  constexpr auto kFlood = std::chrono::seconds(6);
  const std::string line = "reload-kind Nope\n";
  std::string chunk;
  for (int i = 0; i < 4096; ++i) chunk += line;
  std::atomic<bool> flooding = true;
  std::uint64_t sent = 0;      // whole lines
  std::uint64_t unread = 0;    // at most what was sent but never read (dropped)
  std::thread flood([&] {
    while (flooding) {
      const auto fd = connectTo(reloadSocket);
      if (!fd.isOpen()) return;
      int buffer = 0;
      socklen_t size = sizeof buffer;
      ::getsockopt(fd.get(), SOL_SOCKET, SO_SNDBUF, &buffer, &size);
      std::uint64_t bytes = 0;
      bool dropped = false;
      while (flooding && !dropped) {
        const auto taken = ::send(fd.get(), chunk.data(), chunk.size(), MSG_NOSIGNAL);
        bytes += static_cast<std::uint64_t>(std::max<ssize_t>(taken, 0));
        dropped = taken != static_cast<ssize_t>(chunk.size());
      }
      sent += bytes / line.size();
      if (dropped) unread += static_cast<std::uint64_t>(buffer) / line.size() + 1;
    }
  });
  const auto began = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  int asked = 0;
  while (Clock::now() - began < kFlood && !HasFailure()) {
    expectStatusWithin(kStatusBound);
    ++asked;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  flooding = false;
  flood.join();
  EXPECT_GT(asked, 0);
  ASSERT_GT(sent, 0u);

  // Every line read is counted in the log: the first as it came, the rest
  // in merged lines once a second.
  const auto counted = [&] {
    std::uint64_t lines = 0;
    std::istringstream logged(readFile(log));
    for (std::string text; std::getline(logged, text);) {
      if (text == "widgetd: reload-kind Nope: no widget") ++lines;
      const std::string merged = "widgetd: reload-kind Nope: no widget (";
      if (text.rfind(merged, 0) == 0) lines += std::stoull(text.substr(merged.size()));
    }
    return lines;
  };
  EXPECT_TRUE(waitUntil([&] { return counted() + unread >= sent; }))
      << counted() << " of " << sent << " counted";
  EXPECT_LE(counted(), sent);
  const auto grown = fs::file_size(log) - logAtFirst;
  EXPECT_LT(grown, 1024u * 1024) << sent << " lines sent";
  stopService();
}

// Many clients each holding a large request without its end: together they
// hold no more than the service allows, the one holding the most giving way
// (and told why), so the service stays small and status is answered. Before,
// each such request was held whole: 261 MiB for 256 of them.
TEST_F(CrowdedService, PartialRequestsHoldNoMoreThanTheServiceAllows) {
  startLogging();
  if (HasFatalFailure()) return;
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  constexpr int kClients = 256;
  std::vector<FileDescriptor> clients(kClients);
  std::vector<std::thread> senders;
  const std::string request = "{\"command\":\"status\",\"padding\":\"" +
                              std::string(1024 * 1024 - 16 - 32, 'x');
  for (int part = 0; part < 8; ++part) {
    senders.emplace_back([&, part] {
      for (int i = part; i < kClients; i += 8) {
        clients[i] = connectBy(state / "control.sock", deadline);
        if (!clients[i].isOpen()) continue;
        // Blocking; a client let go stops being read, and its send fails.
        const int flags = ::fcntl(clients[i].get(), F_GETFL);
        ::fcntl(clients[i].get(), F_SETFL, flags & ~O_NONBLOCK);
        ::send(clients[i].get(), request.data(), request.size(), MSG_NOSIGNAL);
      }
    });
  }
  for (auto& sender : senders) sender.join();
  for (int i = 0; i < 3; ++i) expectStatusWithin(kStatusBound);

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // (The sanitizers keep freed memory aside and add their own.)
  EXPECT_LT(peakResident(service->pid()), 96u * 1024 * 1024);
#endif
  // Those let go for it heard why.
  const std::string told =
      "{\"error\":\"the widget service held too many bytes of requests and answers at once and "
      "let this one go, the one holding the most, before it sent a whole request\",\"status\":1}\n";
  int heard = 0;
  for (const auto& client : clients) {
    if (!client.isOpen()) continue;
    pollfd entry{client.get(), POLLIN, 0};
    if (::poll(&entry, 1, 0) == 1 && readUntilClosed(client.get(), deadline) == told) ++heard;
  }
  EXPECT_GT(heard, 0);
  stopService();
}

// At a small descriptor limit, idle clients holding every connection the
// service allows: status still gets in and the widgets still redraw. Before,
// the limit counted descriptors that were not there: redraws failed with
// "Too many open files", and status waited behind the idle clients.
TEST_F(CrowdedService, AtASmallDescriptorLimitIdleClientsLockNoOneOut) {
  constexpr int kDescriptors = kFewDescriptors;
  // The counter, compiled code: where descriptors are so few, the Node of
  // the stub cannot start.
  startLogging(kDescriptors, installCounterExtension(dir.path()));
  if (HasFatalFailure()) return;
  answer({"place", "--kind", "Counter", "--family", "small"});
  ASSERT_NE(counterTree("w1").find("count 0"), std::string::npos) << readFile(log);
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  std::vector<FileDescriptor> idle;
  for (int i = 0; i < 32; ++i) {
    idle.push_back(connectBy(state / "control.sock", deadline));
    ASSERT_TRUE(idle.back().isOpen()) << "connection " << i << " was never taken";
  }
  for (int i = 0; i < 3; ++i) expectStatusWithin(kStatusBound);

  // A reload line on a fresh connection, and a reload asked for with the
  // command: each redraws the widget.
  const auto count = groups / "group.test.counter/count";
  writeFile(count, "5");
  {
    const auto fresh = connectBy(reloadSocket, deadline);
    ASSERT_TRUE(fresh.isOpen());
    const std::string reload = "reload-all\n";
    ASSERT_EQ(::send(fresh.get(), reload.data(), reload.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(reload.size()));
  }
  EXPECT_TRUE(waitUntil([&] { return counterTree("w1").find("count 5") != std::string::npos; }))
      << readFile(log);
  replaceFile(count, "6");
  const auto reloaded = widgetd({"reload"});
  EXPECT_EQ(reloaded.exitCode, 0) << reloaded.err;
  EXPECT_NE(counterTree("w1").find("count 6"), std::string::npos) << readFile(log);
  stopService();
  const auto logged = readFile(log);
  EXPECT_EQ(logged.find("Too many open files"), std::string::npos) << logged;
}

// Clients asking for the list of a large desktop and reading none of it:
// each answer is made as its socket takes it, so the service holds about a
// piece of each instead of each whole list, and status is answered all along.
// Before, each list was made whole as it was asked for: 64 of a 14 MB
// desktop held over 1 GB, and status waited while they were made (5.6 s).
TEST_F(CrowdedService, UnreadListsOfALargeDesktopHoldAPieceEach) {
  constexpr int kWidgets = 120;
  constexpr std::size_t kNotes = 116 * 1024;  // 14 MB in all
  ASSERT_GT(writeDesktopOf(kWidgets, kNotes), 14'000'000u);
  startLogging();
  if (HasFatalFailure()) return;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // From the desktop held at rest on (its loading had a peak of its own).
  const auto atRest = resident(service->pid());
  ASSERT_TRUE(resetPeakResident(service->pid()));
#endif
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  constexpr int kClients = 64;
  std::vector<FileDescriptor> unread;
  for (int i = 0; i < kClients; ++i) {
    unread.push_back(connectBy(state / "control.sock", deadline));
    ASSERT_TRUE(unread.back().isOpen()) << "connection " << i << " was never taken";
    ASSERT_TRUE(sendWhole(unread.back().get(), "{\"command\":\"list\"}\n"));
  }
  // Every answer has begun, and fills its socket.
  for (const auto& client : unread) {
    pollfd begun{client.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&begun, 1, 60'000), 1);
  }
  for (int i = 0; i < 3; ++i) expectStatusWithin(kStatusBound);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // The connections' budget (32 MiB) is the most they may hold; here they
  // hold a piece of a list each, some 8 MB.
  EXPECT_LT(peakResident(service->pid()), atRest + 32u * 1024 * 1024)
      << "at rest: " << atRest;
#endif

  // A client that reads gets the whole list, each configuration whole.
  const auto listed = answer({"list"});
  const auto* widgets = listed.find("widgets");
  ASSERT_TRUE(widgets && widgets->array());
  ASSERT_EQ(widgets->array()->size(), static_cast<std::size_t>(kWidgets));
  for (const auto& widget : *widgets->array()) {
    const auto* configuration = widget.find("configuration");
    const auto* notes = configuration ? configuration->find("notes") : nullptr;
    EXPECT_TRUE(notes && notes->string() && notes->string()->size() == kNotes);
  }
  stopService();
}

// At the smallest descriptor limit the service holds one connection at a
// time: a client whose request it read in the last look before that
// connection gave way to a newer one gets the answer made for it. Before,
// the next give-way let it go, its answer made ("… let this one go for a
// newer one before answering").
TEST_F(CrowdedService, AnAnswerMadeAsItsConnectionGivesWayIsSent) {
  startLogging(kFewDescriptors, installCounterExtension(dir.path()));
  if (HasFatalFailure()) return;
  ASSERT_NE(readFile(log).find("; up to 1 connections at once"), std::string::npos)
      << readFile(log);
  const auto control = state / "control.sock";
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    FileDescriptor honest;
    std::vector<FileDescriptor> idle;
    {
      // Stopped, the service takes no connection: when it goes on, it finds
      // the honest request whole and idle connections behind it.
      const Stopped stopped(*service);
      honest = connectBy(control, deadline);
      ASSERT_TRUE(honest.isOpen());
      ASSERT_TRUE(sendWhole(honest.get(), "{\"command\":\"status\"}\n"));
      for (int i = 0; i < 3; ++i) idle.push_back(connectBy(control, deadline));
    }
    const auto reply = readUntilClosed(honest.get(), deadline);
    const auto parsed = JSONValue::parse(firstLine(reply));
    ASSERT_TRUE(parsed) << reply;
    EXPECT_EQ(at(*parsed, {"status"}).integer(), 0) << reply;
  }
  stopService();
}

// Below the descriptors that serving one client takes while the extensions
// run their requests, the service refuses to start, in one line. Before, it
// started with room for one connection, and while any client was connected
// every start of the extension failed ("Too many open files").
TEST_F(CrowdedService, TooFewDescriptorsForOneClientAndTheExtensionsStopTheStart) {
  RunningProcess started(PRLIMIT_EXECUTABLE,
                         {"--nofile=16:16", "--", WIDGETD_EXECUTABLE, "run",
                          installCounterExtension(dir.path()).string()},
                         environment());
  // One that starts anyway serves until it is stopped.
  if (!waitUntil([&] { return started.hasEnded(); }, 20000)) started.signal(SIGTERM);
  const auto ended = started.wait();
  EXPECT_EQ(ended.exitCode, 1);
  EXPECT_EQ(ended.err.rfind("widgetd: too few descriptors: ", 0), 0u) << ended.err;
  EXPECT_TRUE(ended.err.ends_with(" (raise the limit of open files, ulimit -n)\n")) << ended.err;
  EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), 1) << ended.err;
}

// A client that got part of an answer says so, and that the request may
// have been carried out: a retry might place a second widget. One that got
// nothing says it got no answer.
TEST_F(CrowdedService, ACutAnswerIsToldAsOne) {
  // A stand-in service at the control socket that answers as each case says.
  fs::create_directories(state);
  fs::permissions(state, fs::perms::owner_all);
  FileDescriptor listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const auto control = (state / "control.sock").string();
  std::strncpy(address.sun_path, control.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
            0);
  ASSERT_EQ(::listen(listening.get(), 4), 0);

  const struct {
    std::string answered;
    std::string told;
  } cases[] = {
      {"{\"status\":0,\"answer\":{\"id\":\"w",
       "widgetd: the widget service's answer was cut off; the request may have been carried out "
       "(widgetd list shows)\n"},
      {"", "widgetd: the widget service gave no answer\n"},
  };
  for (const auto& test : cases) {
    std::thread standIn([&] {
      // A client that gives up before it connects (its own error shows below)
      // must not leave the test waiting here for good.
      pollfd entry{listening.get(), POLLIN, 0};
      if (::poll(&entry, 1, 60'000) != 1) return;
      FileDescriptor peer(::accept4(listening.get(), nullptr, nullptr, SOCK_CLOEXEC));
      std::string request;
      char byte = 0;
      while (request.find('\n') == std::string::npos && ::read(peer.get(), &byte, 1) == 1)
        request += byte;
      ::send(peer.get(), test.answered.data(), test.answered.size(), MSG_NOSIGNAL);
    });
    const auto placed = widgetd({"place", "--kind", "Clock", "--family", "small"});
    standIn.join();
    EXPECT_EQ(placed.exitCode, 1);
    EXPECT_EQ(placed.err, test.told);
    EXPECT_EQ(placed.out, "");
  }
}

// A burst of connections that the service has not taken yet waits in the
// sockets' queue, which is the system's longest: none is refused (before,
// past 64 they were, and the bridge's reload lines among them were lost).
TEST_F(CrowdedService, ABurstOfConnectionsWaitsForTheService) {
  startLogging();
  if (HasFatalFailure()) return;
  const auto system = std::stoi(readFile("/proc/sys/net/core/somaxconn"));
  const int burst = std::min(512, system);
  ASSERT_GT(burst, 64) << "the system's longest queue is short";

  std::vector<FileDescriptor> queued;
  {
    // Stopped, the service takes no connection; it goes on whatever happens.
    const Stopped stopped(*service);
    for (int i = 0; i < burst; ++i) {
      queued.push_back(connectBy(reloadSocket, Clock::now()));
      if (!queued.back().isOpen()) break;
    }
  }
  EXPECT_EQ(queued.size(), static_cast<std::size_t>(burst));
  EXPECT_TRUE(queued.back().isOpen()) << "refused after " << queued.size() - 1;
  expectStatusWithin(kStatusBound);
  stopService();
}

}  // namespace
}  // namespace plenda::testing
