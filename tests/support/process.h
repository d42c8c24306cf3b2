#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plenda::testing {

struct ProcessResult {
  int exitCode = -1;  // 128 + signal number when killed by a signal
  std::string out;
  std::string err;
};

// Where a started program's standard output goes: into ProcessResult::out
// (captured), into a file (such as /dev/full), or nowhere (closed).
struct StandardOutput {
  static StandardOutput captured() { return {}; }
  static StandardOutput into(std::filesystem::path file) { return {std::move(file), false}; }
  static StandardOutput closed() { return {{}, true}; }

  std::optional<std::filesystem::path> file;
  bool isClosed = false;
};

// A program started (no shell) with the current environment plus
// `environment` (an empty value unsets a variable), fed nothing on standard
// input, its output captured unless `output` says otherwise. It ends with
// the test: killed when the value goes away unless it was waited for, and
// killed by the kernel when the test's process ends any other way (a crash,
// kill -9), through the parent-death signal. Start it on the thread that
// runs the test: the kernel sends that signal when the starting thread ends.
class RunningProcess {
 public:
  RunningProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment = {},
                 const StandardOutput& output = StandardOutput::captured());
  ~RunningProcess();  // kills and reaps a process that was not waited for
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  int pid() const { return pid_; }
  void signal(int number) const;
  // Whether it has ended (it stays to be waited for).
  bool hasEnded() const;
  // Collects the output until the process ends.
  ProcessResult wait();

 private:
  int pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool waited_ = false;
};

// A process that the code under test started (not the test itself), held
// through a pidfd opened when the value is made, and killed (SIGKILL) when
// the value goes away, whatever the test's outcome. From that moment on no
// other process is signalled in its place, even one that comes to reuse its
// pid; but a pid that had already ended and been taken by another process
// before the value was made names that other process: make it while the
// process cannot have ended (it waits for the test, say). Holds nothing when
// no process has the pid. A test whose process dies (a crash, kill -9) kills
// nothing: what must go then needs a hold of its own (a lock, say).
class StartedElsewhere {
 public:
  explicit StartedElsewhere(std::int64_t pid);
  ~StartedElsewhere();
  StartedElsewhere(const StartedElsewhere&) = delete;
  StartedElsewhere& operator=(const StartedElsewhere&) = delete;

 private:
  int pidfd_ = -1;
};

// Starts a program as RunningProcess does and waits for it to end.
ProcessResult runProcess(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {},
                         const StandardOutput& output = StandardOutput::captured());

// An exclusive advisory lock (flock) on a file, taken by a child process and
// held until release() or until the value goes away, as another process of
// the extension holds a lock file (or one that was stopped while holding it).
// The file is made owner-only when missing.
class ForeignFileLock {
 public:
  explicit ForeignFileLock(const std::filesystem::path& file);
  ~ForeignFileLock();
  ForeignFileLock(const ForeignFileLock&) = delete;
  ForeignFileLock& operator=(const ForeignFileLock&) = delete;

  // Ends the child; its lock is gone when this returns.
  void release();

 private:
  int pid_ = -1;
  int hold_ = -1;  // the child holds the lock until this pipe closes
};

// Polls (every 10 ms, real time) until the condition holds or the timeout
// passes; whether it held. The timeout only ends a test that would otherwise
// wait for ever: the default is long enough for anything a test waits for
// on a loaded machine under the sanitizers.
bool waitUntil(const std::function<bool()>& condition, int timeoutMilliseconds = 60000);

}  // namespace plenda::testing
