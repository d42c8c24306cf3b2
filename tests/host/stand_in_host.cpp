// A stand-in for the host application in tests. The extension starts it as
// "<App>.app/Contents/MacOS/<App> URL"; it reads the request that the URL
// names from the container and answers as its script says.
//
// The script is "<App>.app/Contents/Resources/stand-in-host.json":
//   {
//     "container": "/path/of/the/app-group/container",
//     "records": "/folder",            where it notes what each launch saw, as
//                                      <request id>.json (optional)
//     "answers": { "/action": ANSWER, "/tomato-action": ANSWER },
//     "commands": { "start": ANSWER, "request-stop-focus": ANSWER,
//                   "stop-rest": ANSWER, "": ANSWER }
//                                      answers to focus requests by their
//                                      "command", before "/tomato-action"
//   }
// A URL path without an answer is never answered. An ANSWER object:
//   "status", "message", "requiresConfirmation", "requestId"
//                 written into the result as given ("requestId" defaults to
//                 the request's id, "status" to "handled"; a JSON null for
//                 "message" is written as null)
//   "extra"       an object of further members for the result
//   "raw"         a string written as the whole file instead of a result
//   "delayMs"     wait this long before answering
//   "write"       "rename" (default: a temporary file renamed into place),
//                 "in-place" (half the bytes, a pause of "pauseMs", default
//                 1500, then the rest; -1: the rest never comes while the
//                 test runs), "symlink" (a link named like the result,
//                 pointing at the result written elsewhere in the
//                 container), or "none"
//   "snapshot"    after answering (and "snapshotDelayMs", default 0, or once
//                 the file "snapshotReleased" names exists, which the test
//                 makes when it pleases), replace the container's
//                 "snapshot.json" as a whole with this value, the way the
//                 host publishes the state that a command led to
//   "noteSnapshotRead"  true: after answering, wait until someone opens the
//                 container's "snapshot.json", as the extension does once it
//                 waits for the user's decision, and note that as
//                 "<request id>.snapshot-read" in "records"
//
// It runs only while the test that started it runs: the test holds an
// exclusive lock on "stand-in-host.lifeline" beside Plenda.app (see
// StandInHostLifeline), and the host ends, doing nothing more, as soon as
// that lock is free or the file gone, whenever the test ends and however (the
// kernel lets go of a dead process's locks). While it runs it holds a shared
// lock on "stand-in-host.running" there, so that the test can wait for every
// host to be gone.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/bundle.h"
#include "platform/foundation/json_value.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::foundation::JSONValue;

struct Command {
  const char* requests;
  const char* results;
};

const std::map<std::string, Command, std::less<>> kCommands = {
    {"/action", {"actions", "action-results"}},
    {"/tomato-action", {"tomato-actions", "tomato-action-results"}},
};

std::optional<std::string> readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// Writes a file complete at once: a temporary file renamed into place.
bool writeAtomically(const fs::path& path, std::string_view bytes) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  const auto temporary = path.parent_path() / ("." + path.filename().string() + ".host.tmp");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  ::close(fd);
  return written && ::rename(temporary.c_str(), path.c_str()) == 0;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool isRequestId(std::string_view id) {
  if (id.size() != 36) return false;
  for (const char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return false;
  }
  return true;
}

struct LaunchURL {
  std::string path;
  std::string requestId;
};

// "<scheme>://widget<path>?request=<id>"
std::optional<LaunchURL> parseURL(std::string_view url) {
  const auto schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  auto rest = url.substr(schemeEnd + 3);
  if (!rest.starts_with("widget/")) return std::nullopt;
  rest.remove_prefix(6);
  const auto question = rest.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  LaunchURL launch{std::string(rest.substr(0, question)), ""};
  const auto query = rest.substr(question + 1);
  if (!query.starts_with("request=") || query.find('&') != std::string_view::npos) return std::nullopt;
  launch.requestId = percentDecode(query.substr(8));
  return launch;
}

std::string linkTarget(const char* path) {
  std::error_code error;
  const auto target = fs::read_symlink(path, error);
  return error ? std::string() : target.string();
}

std::string resultBytes(const JSONValue& answer, const std::string& requestId) {
  if (const auto* raw = answer.find("raw"); raw && raw->string()) return *raw->string();
  JSONValue::Object result{{"requestId", requestId}, {"status", "handled"}};
  if (const auto* extra = answer.find("extra"); extra && extra->object()) {
    for (const auto& [key, value] : *extra->object()) result[key] = value;
  }
  for (const char* key : {"requestId", "status", "message", "requiresConfirmation"}) {
    if (const auto* value = answer.find(key)) result[key] = *value;
  }
  return JSONValue(std::move(result)).dump().value_or("");
}

// A pause of the answer's `key` milliseconds (else `fallback`); a negative
// one lasts until the test ends, which ends the host.
void pause(const JSONValue& answer, const char* key, std::int64_t fallback) {
  std::int64_t milliseconds = fallback;
  if (const auto* value = answer.find(key); value && value->integer()) milliseconds = *value->integer();
  if (milliseconds < 0) {
    for (;;) ::pause();
  }
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Ties the host to the test that started it (see the top of this file):
// false when the test is over, or there is no such test.
bool holdOnToTheTest(const fs::path& beside) {
  const int running = ::open((beside / "stand-in-host.running").c_str(), O_RDONLY | O_CLOEXEC);
  if (running < 0) return false;
  while (::flock(running, LOCK_SH) != 0) {
    if (errno != EINTR) return false;
  }
  const int lifeline = ::open((beside / "stand-in-host.lifeline").c_str(), O_RDONLY | O_CLOEXEC);
  if (lifeline < 0 || ::flock(lifeline, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK) return false;
  std::thread([lifeline] {
    while (::flock(lifeline, LOCK_SH) != 0 && errno == EINTR) {
    }
    ::_exit(4);  // the test is over
  }).detach();
  return true;
}

int answerRequest(const fs::path& container, const Command& command, const JSONValue& answer,
                  const std::string& requestId) {
  pause(answer, "delayMs", 0);
  const auto* modeValue = answer.find("write");
  const std::string mode = modeValue && modeValue->string() ? *modeValue->string() : "rename";
  const auto resultPath = container / command.results / (requestId + ".json");
  const auto bytes = resultBytes(answer, requestId);

  if (mode == "none") return 0;
  if (mode == "rename") return writeAtomically(resultPath, bytes) ? 0 : 1;
  if (mode == "symlink") {
    const auto target = container / "stand-in-host-targets" / (requestId + ".json");
    if (!writeAtomically(target, bytes)) return 1;
    std::error_code error;
    fs::create_directories(resultPath.parent_path(), error);
    return ::symlink(target.c_str(), resultPath.c_str()) == 0 ? 0 : 1;
  }
  if (mode == "in-place") {
    std::error_code error;
    fs::create_directories(resultPath.parent_path(), error);
    const int fd = ::open(resultPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return 1;
    const auto half = bytes.size() / 2;
    bool written = writeAll(fd, std::string_view(bytes).substr(0, half)) && ::fsync(fd) == 0;
    pause(answer, "pauseMs", 1500);
    written = written && writeAll(fd, std::string_view(bytes).substr(half));
    ::close(fd);
    return written ? 0 : 1;
  }
  return 1;
}

// The state that the command led to, published after the answer.
int publishSnapshot(const fs::path& container, const JSONValue& answer) {
  const auto* snapshot = answer.find("snapshot");
  if (snapshot == nullptr) return 0;
  pause(answer, "snapshotDelayMs", 0);
  if (const auto* released = answer.find("snapshotReleased"); released && released->string()) {
    while (!fs::exists(*released->string())) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto bytes = snapshot->dump();
  return bytes && writeAtomically(container / "snapshot.json", *bytes) ? 0 : 1;
}

// Notices the opens of one file from the moment it is made.
class OpenWatch {
 public:
  explicit OpenWatch(const fs::path& file) : fd_(::inotify_init1(IN_CLOEXEC)) {
    if (fd_ >= 0 && ::inotify_add_watch(fd_, file.c_str(), IN_OPEN) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~OpenWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  // Whether the file was opened (since the watch began); waits for it.
  bool waitForOpen() const {
    if (fd_ < 0) return false;
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, -1) <= 0) return false;
    alignas(inotify_event) char events[4096];
    return ::read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_;
};

// The answer for a launch: a focus request's command picks its own answer
// when the script has one.
const JSONValue* answerFor(const JSONValue& script, const std::string& path,
                           const std::optional<std::string>& request) {
  if (path == "/tomato-action" && request) {
    const auto* commands = script.find("commands");
    const auto parsed = JSONValue::parse(*request);
    const auto* command = parsed ? parsed->find("command") : nullptr;
    if (commands && command && command->string()) {
      if (const auto* answer = commands->find(*command->string())) return answer;
    }
  }
  const auto* answers = script.find("answers");
  return answers ? answers->find(path) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::error_code error;
  const auto executable = fs::read_symlink("/proc/self/exe", error);
  const auto bundle = platform::foundation::bundlePathForExecutable(executable);
  if (error || !bundle) return 2;
  if (!holdOnToTheTest(bundle->parent_path())) return 4;
  const auto scriptText = readText(*bundle / "Contents" / "Resources" / "stand-in-host.json");
  const auto script = scriptText ? JSONValue::parse(*scriptText) : std::nullopt;
  if (!script || !script->object()) return 2;
  const auto* containerValue = script->find("container");
  if (!containerValue || !containerValue->string()) return 2;
  const fs::path container = *containerValue->string();

  JSONValue::Array arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  JSONValue::Array environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  JSONValue::Object record{
      {"arguments", std::move(arguments)},
      {"environment", std::move(environment)},
      {"sessionLeader", ::getsid(0) == ::getpid()},
      {"streams",
       JSONValue::Array{linkTarget("/proc/self/fd/0"), linkTarget("/proc/self/fd/1"), linkTarget("/proc/self/fd/2")}},
  };

  const auto launch = argc == 2 ? parseURL(argv[1]) : std::nullopt;
  const auto command = launch ? kCommands.find(launch->path) : kCommands.end();
  if (!launch || !isRequestId(launch->requestId) || command == kCommands.end()) return 3;

  const auto requestPath = container / command->second.requests / (launch->requestId + ".json");
  struct stat info {};
  if (::lstat(requestPath.c_str(), &info) == 0) record["requestMode"] = static_cast<std::int64_t>(info.st_mode & 07777);
  const auto request = readText(requestPath);
  if (request) record["request"] = *request;

  if (const auto* records = script->find("records"); records && records->string()) {
    writeAtomically(fs::path(*records->string()) / (launch->requestId + ".json"),
                    JSONValue(std::move(record)).dump().value_or("{}"));
  }

  const auto* answer = answerFor(*script, launch->path, request);
  if (answer == nullptr || !answer->object()) return 0;
  const auto* noteRead = answer->find("noteSnapshotRead");
  const auto* records = script->find("records");
  std::optional<OpenWatch> snapshotReads;
  // Watched before the answer is written, so that no read after it is missed.
  if (noteRead && noteRead->boolean() == true && records && records->string()) {
    snapshotReads.emplace(container / "snapshot.json");
  }
  const int answered = answerRequest(container, command->second, *answer, launch->requestId);
  if (answered == 0 && snapshotReads && snapshotReads->waitForOpen()) {
    writeAtomically(fs::path(*records->string()) / (launch->requestId + ".snapshot-read"), "");
  }
  return answered != 0 ? answered : publishSnapshot(container, *answer);
}
