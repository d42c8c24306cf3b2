/*
 * Starts child processes for tests, collects what they print, and holds a lock or a kill on behalf
 * of others through Linux process calls. A RunningProcess owns the reading ends of two pipes from
 * its constructor until wait(), which drains both and only then reaps the child; its destructor
 * takes the same path after a kill. ForeignFileLock forks instead of spawning and talks to its
 * child over two pipes: one reports that the lock is taken, the other ends the child by closing.
 */
#include "tests/support/process.h"

#include "platform/foundation/process_spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace plenda::testing {
namespace {

// The map keeps one entry per name, sorted, with the changes laid over what is inherited. With A=1
// and PATH=/bin inherited, the changes {A: "", B: "2"} give B=2 and PATH=/bin.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& changes) {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const auto equals = text.find('=');
    // Splits at the first equals sign only, so X=a=b is the name X with the value a=b.
    if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : changes) {
    if (value.empty()) {
      merged.erase(name);
    } else {
      merged[name] = value;
    }
  }
  std::vector<std::string> result;
  for (const auto& [name, value] : merged) result.push_back(name + "=" + value);
  return result;
}

}  // namespace

RunningProcess::RunningProcess(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& environment,
                               const StandardOutput& output) {
  const auto cannotStart = [&program](int error) {
    return std::runtime_error("cannot start " + program.string() + ": " + std::strerror(error));
  };
  std::filesystem::path executable = program;
  std::vector<std::string> argv{program.string()};
  if (output.isClosed) {
    // The spawner always leaves something on standard output (/dev/null at
    // least), so a shell closes it and then becomes the program: the pid
    // stays the program's. The shell's exec failing would only be an exit
    // status, so a program that cannot run is refused here.
    if (::access(program.c_str(), X_OK) != 0) throw cannotStart(errno);
    executable = "/bin/sh";
    // The word after the script becomes $0 and the arguments appended below become "$@", so names
    // with spaces or quotes reach the program unsplit and are not read as shell text.
    argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >&-", program.string()};
  }
  argv.insert(argv.end(), arguments.begin(), arguments.end());

  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps these ends out of other programs started meanwhile: a stray copy of a
  // writing end would stop wait() from seeing the end of the output.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    throw std::runtime_error("pipe");
  }
  // Standard output goes into the pipe unless a file takes it; the pipe's
  // writing end is closed here either way, so wait() sees it end.
  int standardOutput = outPipe[1];
  int file = -1;
  if (output.file) {
    file = ::open(output.file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) {
      // Kept before the closes, which may overwrite errno.
      const int error = errno;
      for (const int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) ::close(fd);
      throw cannotStart(error);
    }
    standardOutput = file;
  }

  // Its own process group, and killed by the kernel when the thread that
  // starts it ends: the test's process dying any way (a crash, kill -9)
  // leaves nothing of it running.
  platform::foundation::SpawnOptions options;
  options.detachment = platform::foundation::SpawnOptions::Detachment::processGroup;
  options.standardOutput = standardOutput;
  options.standardError = errPipe[1];
  options.endsWithStarter = true;
  const auto [pid, error] = platform::foundation::spawnProcess(
      executable, std::move(argv), mergedEnvironment(environment), options);
  if (file >= 0) ::close(file);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // No destructor runs for a constructor that throws, so the reading ends are closed here.
  if (pid <= 0) {
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    throw cannotStart(error);
  }
  pid_ = pid;
  out_ = outPipe[0];
  err_ = errPipe[0];
}

RunningProcess::~RunningProcess() {
  // A reaped pid may already belong to another process, so it must not be killed.
  if (waited_) return;
  ::kill(pid_, SIGKILL);
  wait();
}

void RunningProcess::signal(int number) const { ::kill(pid_, number); }

bool RunningProcess::hasEnded() const {
  if (waited_) return true;
  siginfo_t info{};
  // WNOWAIT leaves the exit status for wait() to collect. With WNOHANG a process still running
  // also returns 0, but with si_pid left at 0, hence the comparison below.
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
  return info.si_pid == pid_;
}

// Reads both pipes as data comes: draining one to its end first could block a child that has
// filled the other. It lasts until every copy of the writing ends is closed, also those a
// grandchild inherited. Call it once, since it closes the pipes and gives up the pid.
ProcessResult RunningProcess::wait() {
  ProcessResult result;
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not just POLLIN, because a closed writing end may show as POLLHUP alone.
      // A finished pipe has fd -1, which poll skips.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  waited_ = true;
  // An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

StartedElsewhere::StartedElsewhere(std::int64_t pid)
    : pidfd_(static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0))) {}

StartedElsewhere::~StartedElsewhere() {
  if (pidfd_ < 0) return;
  ::syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0);
  ::close(pidfd_);
}

ProcessResult runProcess(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         const StandardOutput& output) {
  // The temporary lives until wait() has returned, so its destructor finds it waited for and kills
  // nothing.
  return RunningProcess(program, arguments, environment, output).wait();
}

// Returns only once the child has the lock: the child writes one byte after flock succeeds, and
// the parent blocks until it reads it. A child that fails exits, which closes its end, so the read
// gives 0 and the constructor throws.
ForeignFileLock::ForeignFileLock(const std::filesystem::path& file) {
  int ready[2];
  int hold[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (::pipe2(hold, O_CLOEXEC) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    throw std::runtime_error("pipe");
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here: the parent may have threads.
    // It ends with the test, however the test ends (its hold pipe closes too).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::close(ready[0]);
    ::close(hold[1]);
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    if (::write(ready[1], "l", 1) != 1) ::_exit(1);
    char byte = 0;
    // Reads 0 when the parent's end closes; an interrupted read goes round again. The child closed
    // its own copy of that end above, or this would never finish.
    while (::read(hold[0], &byte, 1) != 0) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(hold[0]);
  char byte = 0;
  // Stays -1 when fork fails, which leads to the throw below.
  ssize_t got = -1;
  if (pid > 0) {
    do {
      got = ::read(ready[0], &byte, 1);
    } while (got < 0 && errno == EINTR);
  }
  ::close(ready[0]);
  pid_ = pid;
  hold_ = hold[1];
  if (got != 1) {
    release();
    throw std::runtime_error("the lock file cannot be locked by another process: " + file.string());
  }
}

ForeignFileLock::~ForeignFileLock() {
  release();
}

// The pipe must close before the wait, because the child leaves only on that. Both members are
// swapped for -1, so a second call does nothing.
void ForeignFileLock::release() {
  if (hold_ >= 0) ::close(std::exchange(hold_, -1));
  const pid_t pid = std::exchange(pid_, -1);
  if (pid > 0) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMilliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  // The condition is tried before the clock, so it is tested at least once even with a timeout of
  // 0.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace plenda::testing
