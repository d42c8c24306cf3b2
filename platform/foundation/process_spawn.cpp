#include "platform/foundation/process_spawn.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform::foundation {
namespace {

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

int placeStream(posix_spawn_file_actions_t& actions, int source, int target) {
  if (source < 0)
    return posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0);
  return posix_spawn_file_actions_adddup2(&actions, source, target);
}

// Tells the starter why the child cannot become the process, and ends it.
struct ChildFailure {
  int report;
  [[noreturn]] void operator()(int error) const {
    [[maybe_unused]] const auto written = ::write(report, &error, sizeof error);
    ::_exit(127);
  }
};

// What forkAndExec starts: the file at a path, or one held open.
struct Program {
  const char* path = nullptr;
  HeldExecutable held;
};

// The child's side of forkAndExec: only async-signal-safe calls from the
// fork to the exec, whose errno goes back on `report` when it fails.
[[noreturn]] void becomeProcess(Program program, char* const* argv, char* const* envp,
                                const SpawnOptions& options, pid_t starter, int report) {
  const ChildFailure fail{report};
  if (options.endsWithStarter) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail(errno);
    // The starter may have died before the signal was asked for.
    if (::getppid() != starter) fail(ESRCH);
  }
  if (options.detachment == SpawnOptions::Detachment::session ? ::setsid() < 0
                                                              : ::setpgid(0, 0) != 0) {
    fail(errno);
  }
  // Descriptors below 3 that are to be placed, or that hold the program,
  // move out of the way first.
  int sources[3] = {-1, options.standardOutput, options.standardError};
  for (int* source : {&sources[1], &sources[2], &program.held.descriptor}) {
    if (*source >= 0 && *source < 3 && (*source = ::fcntl(*source, F_DUPFD_CLOEXEC, 3)) < 0)
      fail(errno);
  }
  const int flags[3] = {O_RDONLY, O_WRONLY, O_WRONLY};
  for (int target = 0; target < 3; ++target) {
    int source = sources[target];
    const bool opened = source < 0;
    if (opened && (source = ::open("/dev/null", flags[target] | O_CLOEXEC)) < 0) fail(errno);
    if (source == target ? ::fcntl(source, F_SETFD, 0) != 0 : ::dup2(source, target) < 0)
      fail(errno);
    if (opened && source != target) ::close(source);
  }
  // Nothing else of the starter's goes through the exec.
  if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    rlimit limit{};
    const auto last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                          ? static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20))
                          : 1 << 16;
    for (int fd = 3; fd < last; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (int number = 1; number < NSIG; ++number) {
    if (number != SIGKILL && number != SIGSTOP) ::sigaction(number, &standard, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (program.path != nullptr) {
    ::execve(program.path, argv, envp);
  } else {
    // The interpreter of a script opens it as /dev/fd/N: without that, the
    // kernel refuses the start (ENOENT).
    if (program.held.script && ::fcntl(program.held.descriptor, F_SETFD, 0) != 0) fail(errno);
    ::fexecve(program.held.descriptor, argv, envp);
  }
  fail(errno);
}

// What posix_spawn does, by fork and exec, for what it cannot: the
// parent-death signal, and a start from a descriptor. Every signal stays
// blocked in this thread from the fork until the child has its own handling,
// so no handler of the starter's runs in the child.
std::pair<pid_t, int> forkAndExec(const Program& program, char* const* argv, char* const* envp,
                                  const SpawnOptions& options) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return {0, errno};
  const pid_t starter = ::getpid();
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t pid = ::fork();
  if (pid == 0) becomeProcess(program, argv, envp, options, starter, report[1]);
  const int forkError = errno;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    return {0, forkError};
  }
  int error = 0;
  ssize_t count = 0;
  while ((count = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (count != static_cast<ssize_t>(sizeof error)) return {pid, 0};  // the exec closed it
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return {0, error};
}

}  // namespace

std::pair<pid_t, int> spawnProcess(const std::filesystem::path& executable,
                                   std::vector<std::string> arguments,
                                   std::vector<std::string> environment,
                                   const SpawnOptions& options) {
  auto argv = pointers(arguments);
  auto envp = pointers(environment);
  if (options.endsWithStarter)
    return forkAndExec(Program{executable.c_str(), {}}, argv.data(), envp.data(), options);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (int error = posix_spawn_file_actions_init(&actions); error != 0) return {0, error};
  if (int error = posix_spawnattr_init(&attributes); error != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return {0, error};
  }
  int error = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (error == 0) error = placeStream(actions, options.standardOutput, 1);
  if (error == 0) error = placeStream(actions, options.standardError, 2);
  if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &none);
  if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (options.detachment == SpawnOptions::Detachment::session) {
    flags |= POSIX_SPAWN_SETSID;
  } else {
    flags |= POSIX_SPAWN_SETPGROUP;
    if (error == 0) error = posix_spawnattr_setpgroup(&attributes, 0);
  }
  if (error == 0) error = posix_spawnattr_setflags(&attributes, flags);
  pid_t pid = 0;
  if (error == 0)
    error =
        ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return {error == 0 ? pid : 0, error};
}

std::pair<pid_t, int> spawnProcess(const HeldExecutable& executable,
                                   std::vector<std::string> arguments,
                                   std::vector<std::string> environment,
                                   const SpawnOptions& options) {
  // posix_spawn starts nothing from a descriptor.
  auto argv = pointers(arguments);
  auto envp = pointers(environment);
  return forkAndExec(Program{nullptr, executable}, argv.data(), envp.data(), options);
}

}  // namespace platform::foundation
