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
#include <sys/time.h>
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
// and its extension's requests still have what they need, the start's own
// (the watch for a stop signal while it starts) and the executable each
// request holds open from its judgement to its start among them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' checks open descriptors of their own.
constexpr int kFewDescriptors = 24;
#else
constexpr int kFewDescriptors = 20;
#endif

// A memory figure of a process's status, in bytes (VmHWM: its peak resident
// memory; VmRSS: what is resident now). Unused where the sanitizers make
// memory figures meaningless.
[[maybe_unused]] std::size_t memoryFigure(int pid, const std::string& name) {
  std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stoull(line.substr(name.size() + 1)) * 1024;
  }
  return 0;
}
[[maybe_unused]] std::size_t peakResident(int pid) {
  return memoryFigure(pid, "VmHWM");
}

// The resident memory of a process now, in bytes (VmRSS); 0 when unknown.
[[maybe_unused]] std::size_t resident(int pid) {
  return memoryFigure(pid, "VmRSS");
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

class CrowdedService : public StubServiceFixture {
 protected:
  CrowdedService() : appex(installStubExtension(dir.path())) {
    writeFile(scriptFile, R"({"timeline":{"entries":[{"offset":0}],"policy":"never"}})");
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
                    std::optional<fs::path> extension = std::nullopt,
                    const std::vector<std::string>& options = {}) {
    std::vector<std::string> command{"-c", "exec \"$@\" 2>>\"$0\"", log.string()};
    if (descriptors) {
      const auto limit = std::to_string(*descriptors);
      command.insert(command.end(), {PRLIMIT_EXECUTABLE, "--nofile=" + limit + ":" + limit, "--"});
    }
    command.insert(command.end(), {WIDGETD_EXECUTABLE, "run"});
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(extension.value_or(appex).string());
    service = std::make_unique<RunningProcess>("/bin/sh", command, environment());
    ASSERT_TRUE(waitUntil([this] { return widgetd({"status"}).exitCode == 0; }))
        << "widgetd did not start: " << readFile(log);
  }

  // Starts the service, with a time limit no hold comes near, and places w1;
  // from then on the stub answers as `members` say, and holds the requests
  // named in `held` until release().
  void startWithW1(const std::string& members, const std::vector<std::string>& held) {
    startLogging(std::nullopt, std::nullopt, {"--time-limit", "3600"});
    if (HasFatalFailure()) return;
    answer({"place", "--kind", "Clock", "--family", "small"});
    setScript(members, held);
  }
  // What the stub answers from now on (the script's members as JSON text),
  // each request noted in its log; requests named in `held` wait until
  // release().
  void setScript(const std::string& members, const std::vector<std::string>& held = {}) {
    std::string hold;
    for (const auto& name : held)
      hold += (hold.empty() ? "" : ",") + ("\"" + name + "\":\"" + released.string() + "\"");
    replaceFile(scriptFile, "{" + members + ",\"hold\":{" + hold + "},\"log\":\"" +
                                requestLog.string() + "\"}");
  }
  void release() const { writeFile(released, ""); }
  // The requests the stub noted, in order: each one's name and event
  // ("start", "held", "end") and its arguments as JSON text.
  struct Noted {
    std::string request;
    std::string event;
    std::string arguments;
  };
  std::vector<Noted> noted() const {
    std::vector<Noted> events;
    for (const auto& line : requests()) {
      if (line.isNull()) continue;  // no JSON
      events.push_back(
          {textAt(line, {"request"}), textAt(line, {"event"}), at(line, {"arguments"}).encoded()});
    }
    return events;
  }
  // The lines of the log with this text, counting each merged line for as
  // many as it stands for: what a client caused, as told.
  std::uint64_t logged(const std::string& text) const {
    const auto times = [](const std::string& count) -> std::uint64_t {
      return count.rfind("once", 0) == 0 ? 1 : std::stoull(count);
    };
    std::uint64_t lines = 0;
    std::istringstream logged(readFile(log));
    const auto told = "widgetd: " + text;
    for (std::string line; std::getline(logged, line);) {
      if (line == told) {
        ++lines;
      } else if (line.rfind(told + " (", 0) == 0) {
        lines += times(line.substr(told.size() + 2));
      } else if (line.rfind("widgetd: more from process ", 0) == 0) {
        // "...: first (3 times); second (once); 2 other line(s)"
        for (const std::string separator : {": ", "; "}) {
          if (const auto found = line.find(separator + text + " ("); found != std::string::npos) {
            lines += times(line.substr(found + separator.size() + text.size() + 2));
            break;
          }
        }
      }
    }
    return lines;
  }

  // One process sending `request` on the control socket, `inFlight`
  // connections at a time (tests/widgetd/control_flood.js), until
  // floodTally(); how many connections it has made so far.
  std::unique_ptr<RunningProcess> startFlood(int inFlight, const std::string& request) const {
    return std::make_unique<RunningProcess>(
        CONTROL_FLOOD,
        std::vector<std::string>{(state / "control.sock").string(), std::to_string(inFlight),
                                 request},
        std::map<std::string, std::string>{}, StandardOutput::into(dir / "flood.out"));
  }
  int floodMade() const {
    const auto out = readFile(dir / "flood.out");
    const auto last = out.rfind("made ");
    return last == std::string::npos ? 0 : std::stoi(out.substr(last + 5));
  }
  // Stops the flood; its answers by status and the first error of each.
  JSONValue floodTally(RunningProcess& flood) const {
    flood.signal(SIGTERM);
    flood.wait();
    const auto out = readFile(dir / "flood.out");
    return JSONValue::parse(out.substr(out.rfind("\n{") + 1)).value_or(JSONValue());
  }
  // An honest client's request, sent on a connection of its own while the
  // flood goes on for several hundred more of its connections.
  FileDescriptor askDuringTheFlood(const std::string& request,
                                   std::chrono::steady_clock::time_point deadline) const {
    auto fd = connectBy(state / "control.sock", deadline);
    EXPECT_TRUE(fd.isOpen());
    EXPECT_TRUE(sendWhole(fd.get(), request + "\n"));
    // (A status asked after it is answered: the service reads its
    // connections oldest first, so the request is in its hands by now. The
    // answer only marks that moment, and the flood's process, two hundred
    // connections at a time, shares the machine: it may take until the
    // test's deadline.)
    expectStatusWithin(std::chrono::ceil<std::chrono::seconds>(deadline - Clock::now()));
    return fd;
  }
  void letTheFloodGoOn() const {
    const auto madeThen = floodMade();
    EXPECT_TRUE(waitUntil([&] { return floodMade() >= madeThen + 600; })) << floodMade();
  }
  // Lets the held requests go on; the honest client's answer, a success.
  JSONValue answerOnceReleased(const FileDescriptor& fd,
                               std::chrono::steady_clock::time_point deadline) const {
    release();
    const auto reply =
        JSONValue::parse(firstLine(readUntilClosed(fd.get(), deadline))).value_or(JSONValue());
    const auto* status = reply.find("status");
    EXPECT_EQ(status ? status->integer() : std::nullopt, 0) << reply.encoded() << "\n"
                                                            << readFile(log).substr(0, 4000);
    return reply;
  }
  // How many of the flood's answers had this status.
  static std::int64_t answered(const JSONValue& tally, const std::string& status) {
    const auto* statuses = tally.find("statuses");
    const auto* count = statuses ? statuses->find(status) : nullptr;
    return count && count->integer() ? *count->integer() : 0;
  }
  bool heldNow(const std::string& request) const {
    const auto events = noted();
    return !events.empty() && events.back().request == request && events.back().event == "held";
  }

  fs::path appex;
  fs::path log = dir / "widgetd.log";
  fs::path released = dir / "released";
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
  std::uint64_t sent = 0;    // whole lines
  std::uint64_t unread = 0;  // at most what was sent but never read (dropped)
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

// One client writing reload lines without pause while a redraw is under way
// (held here until the lines are all read): each asks for what is asked
// already, and the service holds nothing more for it. Before, each line
// left a waiter until the redraw was done, some 150 bytes a line: 2.4 GB
// in 30 s.
TEST_F(CrowdedService, ReloadLinesDuringARedrawHoldNothingEach) {
  startWithW1(R"("timeline":{"entries":[{"offset":0}],"policy":"never"})", {"timeline"});
  if (HasFatalFailure()) return;
  sendReload("reload-all\n");
  ASSERT_TRUE(waitUntil([&] { return heldNow("timeline"); })) << readFile(log);

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr int kConnections = 12;
#else
  constexpr int kConnections = 128;
#endif
  constexpr int kLinesEach = 8192;
  [[maybe_unused]] const auto residentAtFirst = resident(service->pid());
  std::string lines;
  for (int i = 0; i < kLinesEach; ++i) lines += "reload-all\n";
  for (int i = 0; i < kConnections; ++i) {
    // Each read whole before the next: the service closes it then. One
    // that stops reading or never closes fails the test within a minute
    // instead of holding it up for good.
    const auto fd = connectTo(reloadSocket);
    ASSERT_TRUE(fd.isOpen());
    const timeval sendLimit{60, 0};
    ASSERT_EQ(::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit), 0);
    std::string_view left = lines;
    while (!left.empty()) {
      const auto sent = ::send(fd.get(), left.data(), left.size(), MSG_NOSIGNAL);
      ASSERT_GT(sent, 0) << "dropped after " << i << " connections";
      left.remove_prefix(static_cast<std::size_t>(sent));
    }
    ::shutdown(fd.get(), SHUT_WR);
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    ASSERT_EQ(readUntilClosed(fd.get(), deadline), "");
    ASSERT_LT(Clock::now(), deadline) << "connection " << i << " was never closed";
  }
  const std::uint64_t asked = kConnections * kLinesEach + 1;
  EXPECT_TRUE(waitUntil([&] { return logged("reload-all: w1") == asked; }))
      << logged("reload-all: w1") << " of " << asked << " told";
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // (The sanitizers keep freed memory aside and add their own.)
  EXPECT_LT(resident(service->pid()), residentAtFirst + 16 * 1024 * 1024) << asked << " lines";
#endif
  release();
  EXPECT_TRUE(waitUntil([&] {
    const auto events = noted();
    return std::count_if(events.begin(), events.end(), [](const Noted& noted) {
             return noted.request == "timeline" && noted.event == "end";
           }) == 2;  // the one held, and one more for all the lines
  })) << readFile(log);
  stopService();
}

// One client asking for reloads on the control socket, two hundred at a time,
// while a redraw is under way (held here): each joins the redraw pending,
// and past its share of the connections waiting (a quarter of the limit)
// its oldest is let go, told that its reload goes on; its connections come
// and go instead of waiting. An honest reload asked meanwhile is answered
// once the redraw is made. Before, every one of its connections waited, as
// many as it made, until the connection limit let the oldest go, an honest
// client's among them.
TEST_F(CrowdedService, OneClientsReloadsKeepToItsShareOfTheConnectionsWaiting) {
  startWithW1(R"("timeline":{"entries":[{"offset":0}],"policy":"never"})", {"timeline"});
  if (HasFatalFailure()) return;
  const auto flood = startFlood(200, R"({"command":"reload"})");
  ASSERT_TRUE(waitUntil([&] { return heldNow("timeline"); })) << readFile(log);

  const auto deadline = Clock::now() + std::chrono::seconds(120);
  const auto honest = askDuringTheFlood(R"({"command":"reload"})", deadline);
  letTheFloodGoOn();
  if (HasFailure()) return;
  const auto reply = answerOnceReleased(honest, deadline);
  EXPECT_EQ(textAt(reply, {"answer", "reloaded", 0, "id"}), "w1") << reply.encoded();
  const auto tally = floodTally(*flood);
  EXPECT_GT(answered(tally, "1"), 0) << tally.encoded();
  EXPECT_EQ(textAt(tally, {"errors", "1"}),
            "the widget service had too many connections at once and let this one go for a "
            "newer one before answering; the request goes on");
  stopService();
}

// Every line a client causes merges its repeats, on the control socket too,
// and quotes what it sent by a short prefix and its length: twenty reloads
// of a kind of a million characters leave a line or two, not 20 MB, and a
// widget placed with a large configuration is logged in a short line.
TEST_F(CrowdedService, TheLogQuotesAShortPrefixOfWhatAClientSentAndMergesItsRepeats) {
  startLogging();
  if (HasFatalFailure()) return;
  answer({"place", "--kind", "Clock", "--family", "small"});
  const auto logAtFirst = fs::file_size(log);

  const std::string kind(1000000, 'K');
  constexpr int kAsked = 20;
  for (int i = 0; i < kAsked; ++i) {
    const auto reply = JSONValue::parse(
        firstLine(sendControl("{\"command\":\"reload\",\"kind\":\"" + kind + "\"}\n")));
    ASSERT_TRUE(reply);
    EXPECT_EQ(at(*reply, {"status"}).integer(), 0) << reply->encoded();
  }
  const std::string padding(100000, 'x');
  const auto configuration = "{\"padding\":\"" + padding + "\"}";
  answer({"place", "--kind", "Clock", "--family", "small", "--configuration", configuration});
  stopService();  // what is held is told as it stops

  EXPECT_LT(fs::file_size(log) - logAtFirst, 64u * 1024);
  const auto prefix = [](const std::string& text) {
    return "\"" + text.substr(0, 100) + "\u2026\" (" + std::to_string(text.size()) + " bytes)";
  };
  EXPECT_EQ(logged("reload asked on the control socket for " + prefix(kind) + ": 0 widget(s)"),
            static_cast<std::uint64_t>(kAsked))
      << readFile(log).substr(0, 4000);
  EXPECT_EQ(logged("placed w2: Clock small " + prefix(configuration)), 1u)
      << readFile(log).substr(0, 4000);
}

// One client queuing taps without pause, two hundred at a time (a script
// gone wrong), while a tap takes long: past 64 queued it is told at once
// that the service is busy, and its connections come and go instead of
// waiting; an honest place goes ahead of the taps still queued, and its
// redraw follows a few of them, though each tap asks for a redraw of its
// own. The log merges the client's lines. Before, every tap was queued and
// its connection waited (the honest place was let go for the newer ones
// once they filled the connection limit), and the honest place waited
// behind every tap.
TEST_F(CrowdedService, OneClientsQueuedWorkIsBoundedAndTheOthersServedInTurn) {
  startWithW1(R"("timeline":{"entries":[{"offset":0}],"policy":"never"},)"
              R"("tap":{"link":"plenda://open"})",
              {"tap"});
  if (HasFatalFailure()) return;
  const auto flood = startFlood(200, R"({"command":"tap","widget":"w1","x":10,"y":10})");
  ASSERT_TRUE(waitUntil([&] { return heldNow("tap"); })) << readFile(log);

  const auto deadline = Clock::now() + std::chrono::seconds(120);
  const auto place = askDuringTheFlood(
      R"({"command":"place","kind":"Clock","family":"small","configuration":{"honest":true}})",
      deadline);
  const auto queuedAt = noted().size();
  letTheFloodGoOn();
  if (HasFailure()) return;
  const auto reply = answerOnceReleased(place, deadline);
  EXPECT_EQ(textAt(reply, {"answer", "widget", "id"}), "w2") << reply.encoded();
  const auto tally = floodTally(*flood);
  const auto busy = answered(tally, "75");
  EXPECT_GT(busy, 0) << tally.encoded();
  EXPECT_EQ(textAt(tally, {"errors", "75"}),
            "the widget service is busy with 64 requests of this process; try again once they "
            "are answered");

  // After the held tap, the flood's next, then the honest place; its
  // widget's timeline after a few more.
  const auto events = noted();
  std::size_t tapsFirst = 0;
  std::size_t configuration = queuedAt;
  for (; configuration < events.size() && events[configuration].request != "configuration";
       ++configuration) {
    tapsFirst += events[configuration].request == "tap" && events[configuration].event == "start";
  }
  ASSERT_LT(configuration, events.size());
  EXPECT_LE(tapsFirst, 2u);
  std::size_t tapsThen = 0;
  std::size_t timeline = configuration;
  for (; timeline < events.size() &&
         !(events[timeline].request == "timeline" &&
           events[timeline].arguments.find("honest") != std::string::npos);
       ++timeline) {
    tapsThen += events[timeline].request == "tap" && events[timeline].event == "start";
  }
  ASSERT_LT(timeline, events.size());
  EXPECT_LE(tapsThen, 8u);

  // The flood's lines merged: each of its busy answers and taps counted,
  // in lines that name its process.
  stopService();
  const auto taps = static_cast<std::uint64_t>(std::count_if(
      events.begin(), events.end(),
      [](const Noted& noted) { return noted.request == "tap" && noted.event == "end"; }));
  EXPECT_EQ(logged("w1 tap at 10,10: opened plenda://open with " + (dir / "Stub.app").string()),
            taps);
  // (It may have left with some of its answers still unread.)
  EXPECT_GE(logged("busy: refused a tap of a client with 64 queued already"),
            static_cast<std::uint64_t>(busy));
  EXPECT_NE(readFile(log).find("from process " + std::to_string(flood->pid())), std::string::npos);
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
  if (!waitUntil([&] { return started.hasEnded(); })) started.signal(SIGTERM);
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
