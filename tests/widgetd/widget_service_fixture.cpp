/*
 * Runs widgetd as a separate process on paths inside a temporary folder and talks to it through
 * client commands, raw bytes on its control socket and lines on its reload socket. The service and
 * its clients get their variables from the virtual environment(), which is how they meet on the
 * same paths and how a derived fixture adds its own. Desktop files and extension bundles are
 * written to disk first, then startService polls until a status command succeeds. The stub is
 * steered by a script file and observed through its request log. Helpers that take a deadline keep
 * a hanging service from hanging the test.
 */
#include "tests/widgetd/widget_service_fixture.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "tests/support/reply.h"

namespace plenda::testing {

namespace fs = std::filesystem;
using platform::foundation::FileDescriptor;
using platform::foundation::JSONValue;

WidgetServiceFixture::WidgetServiceFixture()
    : state(dir / "state"), reloadSocket(dir / "reload.sock"), groups(dir / "groups") {}

// A test left early by a failed ASSERT still has its service running; it is stopped here, before
// the members, the temporary folder among them, are destroyed.
WidgetServiceFixture::~WidgetServiceFixture() {
  if (service) stopService();
}

std::map<std::string, std::string> WidgetServiceFixture::environment() const {
  return {{"PLATFORM_WIDGETD_DIR", state.string()},
          {"PLATFORM_WIDGET_CENTER_SOCKET", reloadSocket.string()},
          {"PLATFORM_APP_GROUPS_DIR", groups.string()},
          {"PLATFORM_NOW", ""}};
}

// The ASSERT at the end returns from this function only: after a failed start the calling test
// goes on unless it checks for a fatal failure.
void WidgetServiceFixture::startService(const std::vector<std::string>& arguments,
                                        std::optional<int> descriptors) {
  std::vector<std::string> run{"run"};
  run.insert(run.end(), arguments.begin(), arguments.end());
  if (descriptors) {
    // prlimit sets the limit and then becomes the service, keeping its pid.
    const auto limit = std::to_string(*descriptors);
    // With a limit of 128 the command becomes "prlimit --nofile=128:128 -- widgetd run ...": these
    // go in front of "run", and the "--" keeps prlimit from reading the service's options.
    run.insert(run.begin(), {"--nofile=" + limit + ":" + limit, "--", WIDGETD_EXECUTABLE});
    service = std::make_unique<RunningProcess>(PRLIMIT_EXECUTABLE, run, environment());
  } else {
    service = std::make_unique<RunningProcess>(WIDGETD_EXECUTABLE, run, environment());
  }
  const bool answering = waitUntil([this] { return widgetd({"status"}).exitCode == 0; });
  // The message is evaluated only on failure, so stopService ends the service and collects its log
  // just in that case.
  ASSERT_TRUE(answering) << "widgetd did not start: " << stopService().err;
}

// Without a service this returns an empty result. The reset after the wait is what keeps the
// destructor from stopping the service a second time.
ProcessResult WidgetServiceFixture::stopService() {
  if (!service) return {};
  service->signal(SIGTERM);
  auto result = service->wait();
  service.reset();
  return result;
}

ProcessResult WidgetServiceFixture::widgetd(const std::vector<std::string>& arguments) const {
  return runProcess(WIDGETD_EXECUTABLE, arguments, environment());
}

// A failed command is recorded without ending the test, and output that is not JSON becomes null,
// so callers go on with a value they can still search.
JSONValue WidgetServiceFixture::answer(const std::vector<std::string>& arguments) const {
  const auto result = widgetd(arguments);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return JSONValue::parse(result.out).value_or(JSONValue());
}

JSONValue WidgetServiceFixture::listed(const std::string& id) const {
  const auto list = answer({"list"});
  const auto* widgets = list.find("widgets");
  if (widgets && widgets->array()) {
    for (const auto& widget : *widgets->array()) {
      if (const auto* found = widget.find("id"); found && found->string() && *found->string() == id)
        return widget;
    }
  }
  return JSONValue();
}

void WidgetServiceFixture::sendReload(const std::string& text) const {
  const auto fd = connectTo(reloadSocket);
  ASSERT_TRUE(fd.isOpen());
  // One send must take the whole text. MSG_NOSIGNAL turns a closed peer into a failed send instead
  // of a SIGPIPE that would kill the test process.
  ASSERT_EQ(::send(fd.get(), text.data(), text.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(text.size()));
}

platform::foundation::FileDescriptor WidgetServiceFixture::connectTo(const fs::path& socket) {
  platform::foundation::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  // Closing after a failed connect lets callers check isOpen() alone for both a missing socket and
  // a refused connection.
  if (fd.isOpen() &&
      ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    fd.closeQuietly();
  return fd;
}

// Reading has no deadline here: a service that never closes the connection blocks the test, unlike
// with readUntilClosed.
std::string WidgetServiceFixture::sendControl(std::string_view bytes, bool thenClose) const {
  const auto fd = connectTo(state / "control.sock");
  EXPECT_TRUE(fd.isOpen());
  // The service may answer, and stop reading, before it has all the bytes.
  while (!bytes.empty()) {
    const auto sent = ::send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // A failed send ends only the sending; whatever the service answered is still read below.
    if (sent <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  // Only the sending side is shut, so the service sees the end of the input while its answer can
  // still come back.
  if (thenClose) ::shutdown(fd.get(), SHUT_WR);
  std::string answer;
  char buffer[65536];
  for (ssize_t count; (count = ::read(fd.get(), buffer, sizeof buffer)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(count));
  return answer;
}

// For a count of 2 the file holds w1 and w2 and a nextWidgetNumber of 3. The size returned lets a
// test place the desktop just under a loading limit.
std::uintmax_t WidgetServiceFixture::writeDesktopOf(int count,
                                                    std::size_t configurationBytes) const {
  fs::create_directories(state);
  // The service refuses a state folder or desktop file that others may write to, so both modes are
  // set explicitly, whatever the umask.
  fs::permissions(state, fs::perms::owner_all);
  // The letter n needs no JSON escape, so each character of notes adds exactly one byte per
  // widget.
  const std::string notes(configurationBytes, 'n');
  std::string text = R"({"version":1,"extensions":[],"widgets":[)";
  for (int i = 1; i <= count; ++i) {
    text += (i == 1 ? "" : ",") + std::string(R"({"id":"w)") + std::to_string(i) +
            R"(","extension":"test.elsewhere","kind":"Clock","family":"small",)" +
            R"("configuration":{"notes":")" + notes + R"("}})";
  }
  text += R"(],"nextWidgetNumber":)" + std::to_string(count + 1) + "}\n";
  writeFile(state / "desktop.json", text);
  fs::permissions(state / "desktop.json", fs::perms::owner_read | fs::perms::owner_write);
  return text.size();
}

// The name serves for the application, the bundle and both executables, and must match
// CFBundleExecutable. The App Group is derived: "test.stub" gets "group.test.stub". The identifier
// and name enter the XML unescaped, so they must hold no markup characters.
fs::path installStubExtension(const fs::path& dir, const std::string& identifier,
                              const std::string& name) {
  const auto app = dir / (name + ".app");
  const auto appex = app / "Contents/PlugIns" / (name + ".appex");
  makeFolders(appex / "Contents/MacOS");
  // The checkout's mode would come along (0775 under umask 002).
  fs::copy_file(STUB_EXTENSION, appex / "Contents/MacOS" / name,
                fs::copy_options::overwrite_existing);
  fs::permissions(appex / "Contents/MacOS" / name, kExecutableMode);
  writeFile(appex / "Contents/Info.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>CFBundleIdentifier</key><string>" +
                identifier + "</string><key>CFBundleExecutable</key><string>" + name +
                "</string><key>PlatformAppGroups</key><array><string>group." + identifier +
                "</string></array></dict></plist>\n");
  // The quoted "$@" writes each argument on a line of its own, spaces and semicolons intact. The
  // log's path is read from the environment when the host runs, not at installation.
  writeFile(app / "Contents/MacOS" / name,
            "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$STUB_HOST_LOG\"\n");
  fs::permissions(app / "Contents/MacOS" / name, fs::perms::owner_all);
  return appex;
}

#ifdef COUNTER_EXTENSION
fs::path installCounterExtension(const fs::path& dir) {
  const auto appex = dir / "Counter.app/Contents/PlugIns/Counter.appex";
  makeFolders(appex / "Contents/MacOS");
  // Unlike the stub's copy, this one does not overwrite: a second installation into the same
  // folder throws.
  fs::copy_file(COUNTER_EXTENSION, appex / "Contents/MacOS/Counter");
  // The bundle code draws with the module it finds inside the bundle.
  makeFolders(appex / "Contents/Frameworks");
  fs::copy_file(DRAWING_MODULE, appex / "Contents/Frameworks/PlatformDrawing.so");
  // The build's modes would come along (0775 under umask 002).
  setTreeModes(appex);
  writeFile(appex / "Contents/Info.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>CFBundleIdentifier</key><string>test.counter</string>"
            "<key>CFBundleExecutable</key><string>Counter</string>"
            "<key>PlatformAppGroups</key><array><string>group.test.counter</string></array>"
            "</dict></plist>\n");
  const auto host = dir / "Counter.app/Contents/MacOS/Counter";
  writeFile(host, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$COUNTER_HOST_LOG\"\n");
  fs::permissions(host, fs::perms::owner_all);
  return appex;
}
#endif

// The socket is non-blocking, so a full queue fails with EAGAIN instead of waiting; a new socket
// then tries again every millisecond. At least one attempt is made even past the deadline, and the
// connection returned stays non-blocking.
FileDescriptor connectBy(const fs::path& socket, std::chrono::steady_clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  for (;;) {
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
      return fd;
    // Only a full queue is worth waiting for; another error, such as a missing socket file, gives
    // up at once.
    if (errno != EAGAIN || std::chrono::steady_clock::now() >= deadline) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A partial send counts as failure and is not continued, so this suits short requests.
bool sendWhole(int fd, std::string_view bytes) {
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Without a line break find gives npos, and the whole text is returned.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

bool WidgetServiceFixture::answersStatusWithin(std::chrono::seconds bound,
                                               std::string* heard) const {
  // One deadline covers both connecting and reading, so time spent waiting for a place in the
  // queue shortens the wait for the answer.
  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::string reply;
  const auto fd = connectBy(state / "control.sock", deadline);
  if (!fd.isOpen()) {
    reply = "not even connected";
  } else if (!sendWhole(fd.get(), "{\"command\":\"status\"}\n")) {
    reply = "the request could not be sent";
  } else {
    reply = readUntilClosed(fd.get(), deadline);
  }
  // The failure texts above are not JSON, so they count as no answer. An error reply is JSON and
  // does count; expectStatusWithin is what also demands status 0.
  const bool answered = JSONValue::parse(firstLine(reply)).has_value();
  if (heard) *heard = std::move(reply);
  return answered;
}

void WidgetServiceFixture::expectStatusWithin(std::chrono::seconds bound) const {
  std::string reply;
  ASSERT_TRUE(answersStatusWithin(bound, &reply))
      << "no answer within " << bound.count() << " s: " << reply;
  // The ASSERT above has shown that this same line parses, which is what makes the dereference
  // below valid.
  const auto parsed = JSONValue::parse(firstLine(reply));
  EXPECT_EQ(at(*parsed, {"status"}).integer(), 0) << reply;
}

std::map<std::string, std::string> StubServiceFixture::environment() const {
  auto variables = WidgetServiceFixture::environment();
  variables["STUB_EXTENSION_SCRIPT"] = scriptFile.string();
  variables["STUB_HOST_LOG"] = (dir / "host.log").string();
  return variables;
}

void StubServiceFixture::setScript(JSONValue::Object script) const {
  // Set last, so a "log" member in the caller's script cannot lead the requests away from the file
  // that requests() reads.
  script["log"] = requestLog.string();
  replaceFile(scriptFile, JSONValue(std::move(script)).encoded());
}

std::vector<JSONValue> StubServiceFixture::requests() const {
  std::vector<JSONValue> lines;
  const auto text = readFile(requestLog);
  // Text after the last line break is left out, as the stub may still be writing it: two whole
  // lines and a half give two requests.
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(JSONValue::parse(text.substr(start, end - start)).value_or(JSONValue()));
  }
  return lines;
}

std::string readUntilClosed(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string bytes;
  for (;;) {
    // Worked out again each round, so a service that trickles bytes cannot stretch the total wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    pollfd entry{fd, POLLIN, 0};
    // A negative timeout would make poll wait for ever, hence the check first. What has come so
    // far is returned on a timeout too, so callers cannot tell it from a close.
    if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0) return bytes;
    char buffer[65536];
    const auto count = ::read(fd, buffer, sizeof buffer);
    if (count <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace plenda::testing
