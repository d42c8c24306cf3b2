#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/process_spawn.h"

namespace platform::widgetd {

// Raised once, it ends every extension process that is running or starts
// later: the service raises it when it stops.
class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  void raise() const;
  bool raised() const;
  // Becomes readable once raised.
  int descriptor() const { return fd_; }

 private:
  int fd_;
};

// One request to an extension executable: its arguments after the program,
// the variables to set on top of the service's own environment, the time it
// may take and the most it may answer.
struct ExtensionCommand {
  std::filesystem::path executable;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;
  std::chrono::milliseconds timeLimit{10000};
  std::size_t outputLimit = 8 * 1024 * 1024;
  // The executable held open where it was judged: started from that
  // descriptor, not from its path, which names the program only. None: the
  // path is started.
  foundation::HeldExecutable held{};
};

struct ExtensionOutcome {
  enum class End {
    exited,         // status holds the exit status
    signalled,      // status holds the signal
    timedOut,       // killed at the time limit
    stopped,        // killed because the service stops
    tooMuchOutput,  // killed for answering more than the limit
    notStarted,     // status holds the errno of the failed start
  };
  End end = End::notStarted;
  int status = 0;
  std::string out;
  std::string err;  // at most the first few KiB
  // Unless it exited with 0: one line saying what went wrong, with the first
  // line the process wrote on standard error.
  std::string problem;

  bool succeeded() const { return end == End::exited && status == 0; }
  bool exitedWith(int code) const { return end == End::exited && status == code; }
};

// Runs the executable (no shell) in a process group of its own, standard
// input on /dev/null, its output collected. At the time limit, when the stop
// signal is raised, or when the answer grows past the limit, the whole group
// is killed. Processes the request left behind in its group are killed when
// it ends. Blocks until the process has been reaped, so the calling thread
// outlives it: the process is killed when that thread ends, which is when
// the service dies (the service runs requests on its loop's thread and on
// its extensions' workers, which end only after their last request).
ExtensionOutcome runExtensionCommand(const ExtensionCommand& command, const StopSignal& stop);

// The first line of what a process wrote (on standard error, say), its
// control characters made spaces.
std::string firstLine(const std::string& text);

}  // namespace platform::widgetd
