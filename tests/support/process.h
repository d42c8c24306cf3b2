#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace plenda::testing {

struct ProcessResult {
  int exitCode = -1;  // 128 + signal number when killed by a signal
  std::string out;
  std::string err;
};

// A program started (no shell) with the current environment plus
// `environment` (an empty value unsets a variable), fed nothing on standard
// input, its output captured.
class RunningProcess {
 public:
  RunningProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment = {});
  ~RunningProcess();  // kills and reaps a process that was not waited for
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  int pid() const { return pid_; }
  void signal(int number) const;
  // Collects the output until the process ends.
  ProcessResult wait();

 private:
  int pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool waited_ = false;
};

// Starts a program as RunningProcess does and waits for it to end.
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {});

// Polls (every 10 ms, real time) until the condition holds or the timeout
// passes; whether it held.
bool waitUntil(const std::function<bool()>& condition, int timeoutMilliseconds = 10000);

}  // namespace plenda::testing
