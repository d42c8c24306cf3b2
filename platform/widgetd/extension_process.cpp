/*
 * Runs one extension request as a child process and reports how it ended. `runExtensionCommand`
 * makes two pipes, has `spawn` start the child on their write ends, and then polls in one loop for
 * output, the child's end and the stop signal, checking the time and output limits on each turn.
 * The child is reaped only after the loop, which keeps its process group id valid for the kills
 * within it. `problemOf` finally puts the result into one line. A StopSignal can serve many runs,
 * since nothing here reads its eventfd back to zero.
 */
#include "platform/widgetd/extension_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>

#include "platform/foundation/process_spawn.h"
#include "platform/foundation/uptime.h"
#include "platform/foundation/utf8.h"

extern char** environ;

namespace platform::widgetd {
namespace {

// The bytes of standard error that are kept; what follows is still read and dropped, so that a
// chatty process does not block on a full pipe.
constexpr std::size_t kErrorLimit = 4096;
// How long the pipes may stay open after the process ended or was killed,
// when something outside its group still holds them.
constexpr std::int64_t kDrainMilliseconds = 500;

std::int64_t nowMilliseconds() {
  return static_cast<std::int64_t>(foundation::uptimeNanoseconds() / 1000000);
}

// The -1 marks the stream as closed for the loop in `runExtensionCommand` and makes a second call
// harmless.
void closeIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const auto name = text.substr(0, text.find('='));
    // Inherited entries that are about to be changed are left out, so a changed variable appears
    // once: PATH=/a with a change to /b gives only PATH=/b.
    if (changes.find(std::string(name)) == changes.end()) entries.emplace_back(text);
  }
  for (const auto& [name, value] : changes) entries.push_back(name + "=" + value);
  return entries;
}

// Starts the process in a group of its own with its output on the two
// pipes, tied to this thread: it dies with the service, kill -9 included
// (see runExtensionCommand for why the thread outlives it); its id, or the
// errno.
std::pair<pid_t, int> spawn(const ExtensionCommand& command, int out, int err) {
  std::vector<std::string> arguments{command.executable.string()};
  arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
  foundation::SpawnOptions options{foundation::SpawnOptions::Detachment::processGroup, out, err};
  options.endsWithStarter = true;
  if (command.held.descriptor >= 0) {
    return foundation::spawnProcess(command.held, std::move(arguments),
                                    environmentWith(command.environment), options);
  }
  return foundation::spawnProcess(command.executable, std::move(arguments),
                                  environmentWith(command.environment), options);
}

// Whether the process has ended, without reaping it: while it is not reaped
// its id, and so its process group id, cannot be taken by another process.
bool hasEnded(pid_t pid) {
  // With WNOHANG, waitid also succeeds when nothing has ended and then leaves si_pid at zero,
  // hence the comparison with pid. An error counts as ended, so that the loop does not wait for a
  // process it cannot watch.
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
  return info.si_pid == pid;
}

// Reads what is there; false at the end of the stream or on an error.
bool readSome(int fd, std::string& into, std::size_t keep) {
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    // EAGAIN only means that nothing is there right now; the stream stays open.
    if (count < 0) return errno == EAGAIN;
    if (count == 0) return false;
    // Bytes beyond `keep` are taken out of the pipe but not stored.
    const auto room = keep > into.size() ? keep - into.size() : 0;
    into.append(buffer, std::min(room, static_cast<std::size_t>(count)));
    // Returning here lets the caller check its limits again; otherwise a process that never stops
    // writing could hold this loop.
    if (static_cast<std::size_t>(count) > room)
      return true;  // over the limit: the caller looks at the size
  }
}

// "10", "0.25": a duration in seconds without trailing zeros.
std::string secondsText(std::chrono::milliseconds duration) {
  const auto milliseconds = duration.count();
  auto text = std::to_string(milliseconds / 1000);
  if (const auto rest = milliseconds % 1000; rest != 0) {
    // Adding 1000 keeps the leading zeros: 2050 ms leaves 50, which becomes "1050", "050" and then
    // "05", giving "2.05".
    auto fraction = std::to_string(1000 + rest).substr(1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  return text;
}

// Reads `end`, `status` and `err`, so these must be set before the call. What `status` means
// depends on `end`: an exit status, a signal or an errno.
std::string problemOf(const ExtensionOutcome& outcome, const ExtensionCommand& command) {
  using End = ExtensionOutcome::End;
  const auto end = outcome.end;
  const int status = outcome.status;
  const auto& err = outcome.err;
  const auto request =
      command.arguments.empty() ? std::string("request") : command.arguments.front();
  std::string text;
  switch (end) {
    case End::exited:
      if (status == 0) return {};
      text = request + " failed with exit status " + std::to_string(status);
      break;
    case End::signalled:
      text =
          request + " crashed (signal " + std::to_string(status) + ", " + ::strsignal(status) + ")";
      break;
    case End::timedOut:
      text = request + " took longer than " + secondsText(command.timeLimit) + " s and was killed";
      break;
    case End::stopped:
      text = request + " was stopped with the service";
      break;
    case End::tooMuchOutput:
      text = request + " answered more than " + std::to_string(command.outputLimit) +
             " bytes and was killed";
      break;
    case End::notStarted:
      // Returns at once, as a process that never ran has no line on standard error to add.
      return "cannot start " + command.executable.string() + ": " + std::strerror(status);
  }
  const auto line = firstLine(err);
  return line.empty() ? text : text + ": " + line;
}

}  // namespace

StopSignal::StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

StopSignal::~StopSignal() {
  ::close(fd_);
}

void StopSignal::raise() const {
  const std::uint64_t one = 1;
  // The result can be ignored: a write fails for a full counter, and a full counter is readable,
  // which is all that raised() asks.
  [[maybe_unused]] const auto written = ::write(fd_, &one, sizeof one);
}

bool StopSignal::raised() const {
  // A timeout of zero only looks. The counter is not read, so the signal stays raised for later
  // runs.
  pollfd entry{fd_, POLLIN, 0};
  return ::poll(&entry, 1, 0) == 1;
}

ExtensionOutcome runExtensionCommand(const ExtensionCommand& command, const StopSignal& stop) {
  // Starts out as notStarted, so the early returns below only have to fill in the errno.
  ExtensionOutcome outcome;
  int outPipe[2];
  int errPipe[2];
  // O_CLOEXEC keeps the pipes out of children started by other threads; a write end held there
  // would delay the end of the stream.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) {
    outcome.status = errno;
    outcome.problem = problemOf(outcome, command);
    return outcome;
  }
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    outcome.status = errno;
    outcome.problem = problemOf(outcome, command);
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    return outcome;
  }
  // This process closes its own write ends right after the start, failed or not. While it held
  // them, reading would never reach the end of the stream.
  const auto [pid, error] = spawn(command, outPipe[1], errPipe[1]);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  int out = outPipe[0];
  int err = errPipe[0];
  if (error != 0) {
    closeIfOpen(out);
    closeIfOpen(err);
    outcome.status = error;
    outcome.problem = problemOf(outcome, command);
    return outcome;
  }
  ::fcntl(out, F_SETFL, O_NONBLOCK);
  ::fcntl(err, F_SETFL, O_NONBLOCK);
  // Told when the process ends; without pidfds, polling looks every 10 ms.
  int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));

  // No limit overflows the deadline: a longer one than the clock can reach
  // never comes, a negative one has come already.
  const auto started = nowMilliseconds();
  const std::int64_t limit = std::max<std::int64_t>(0, command.timeLimit.count());
  const auto deadline = limit > std::numeric_limits<std::int64_t>::max() - started
                            ? std::numeric_limits<std::int64_t>::max()
                            : started + limit;
  // The first reason found is kept. It also replaces the wait status at the end, which would
  // otherwise show only the SIGKILL sent here.
  std::optional<ExtensionOutcome::End> killedFor;
  std::int64_t drainUntil = 0;
  bool exited = false;
  for (;;) {
    if (!exited && hasEnded(pid)) {
      exited = true;
      ::kill(-pid, SIGKILL);  // whatever it left behind in its group
      drainUntil = nowMilliseconds() + kDrainMilliseconds;
    }
    if (exited && ((out < 0 && err < 0) || nowMilliseconds() >= drainUntil)) break;
    if (!killedFor) {
      // The order decides when several reasons hold at once: a stop comes before the time limit,
      // and that before the output limit.
      if (stop.raised()) {
        killedFor = ExtensionOutcome::End::stopped;
      } else if (nowMilliseconds() >= deadline) {
        killedFor = ExtensionOutcome::End::timedOut;
      } else if (outcome.out.size() > command.outputLimit) {
        killedFor = ExtensionOutcome::End::tooMuchOutput;
      }
      if (killedFor) ::kill(-pid, SIGKILL);
    }

    pollfd entries[4];
    nfds_t count = 0;
    if (out >= 0) entries[count++] = {out, POLLIN, 0};
    if (err >= 0) entries[count++] = {err, POLLIN, 0};
    if (!exited && ended >= 0) entries[count++] = {ended, POLLIN, 0};
    // Once a kill is under way the stop signal is no longer watched: it stays readable and would
    // make every poll return at once. The ended process's pidfd is left out above for the same
    // reason.
    if (!killedFor) entries[count++] = {stop.descriptor(), POLLIN, 0};
    std::int64_t wait = exited      ? drainUntil - nowMilliseconds()
                        : killedFor ? 10
                                    : deadline - nowMilliseconds();
    if (!exited && ended < 0) wait = std::min<std::int64_t>(wait, 10);
    // A negative timeout would make poll wait without end, and a distant deadline would not fit
    // its int. The cap of 1000 also has the loop look again at least once a second.
    wait = std::max<std::int64_t>(0, std::min<std::int64_t>(wait, 1000));
    if (::poll(entries, count, static_cast<int>(wait)) < 0 && errno != EINTR) break;
    // Keeping one byte more than the limit is what makes an excess visible: with a limit of 100,
    // an answer of 100 bytes passes and the 101st leads to the kill. The pipes do not block, so
    // both can be read without asking which one woke the poll.
    if (out >= 0 && !readSome(out, outcome.out, command.outputLimit + 1)) closeIfOpen(out);
    if (err >= 0 && !readSome(err, outcome.err, kErrorLimit)) closeIfOpen(err);
  }
  closeIfOpen(out);
  closeIfOpen(err);
  closeIfOpen(ended);

  int status = 0;
  // Only this wait frees the process id, so no kill by that id may come after it.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (killedFor) {
    outcome.end = *killedFor;
  } else if (WIFEXITED(status)) {
    outcome.end = ExtensionOutcome::End::exited;
    outcome.status = WEXITSTATUS(status);
  } else {
    outcome.end = ExtensionOutcome::End::signalled;
    outcome.status = WTERMSIG(status);
  }
  outcome.problem = problemOf(outcome, command);
  return outcome;
}

std::string firstLine(const std::string& text) {
  // Without a newline, find gives npos and the whole text is taken.
  return foundation::oneLine(std::string_view(text).substr(0, text.find('\n')));
}

}  // namespace platform::widgetd
