#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace platform::foundation {

// How a started process stands apart from its starter.
struct SpawnOptions {
  enum class Detachment {
    session,       // a session of its own: it outlives the starter's terminal and groups
    processGroup,  // a process group of its own, which the starter can signal as a whole
  };
  Detachment detachment = Detachment::session;
  // Descriptors for its standard output and error; -1 puts /dev/null there.
  int standardOutput = -1;
  int standardError = -1;
  // Killed (SIGKILL) when the starter dies, however it dies, kill -9 included:
  // the parent-death signal, set in the child before the exec, which then
  // checks that its starter is still there. The kernel sends it when the
  // *thread* that started the process ends, so only a thread that waits for
  // the process (and lives as long as the starter needs it) may ask for it.
  // What the process starts in turn is not tied.
  bool endsWithStarter = false;
};

// Starts `executable` (never through a shell) with `arguments`, the program
// name first, and `environment` ("NAME=value" each): standard input on
// /dev/null, no other descriptor of the starter inherited, no signal blocked
// and every signal's handling the default. Returns the process id, or 0 and
// the errno that kept it from starting.
std::pair<pid_t, int> spawnProcess(const std::filesystem::path& executable,
                                   std::vector<std::string> arguments,
                                   std::vector<std::string> environment,
                                   const SpawnOptions& options);

// An executable file held open (O_PATH will do), to be started as it is held:
// no path is resolved between whoever judged the file and its start.
struct HeldExecutable {
  int descriptor = -1;
  // A script ("#!" on its first line) reaches its interpreter as
  // "/dev/fd/<descriptor>", which is then its $0 or argv[1]: that descriptor
  // stays open in the process, the one it inherits beside its standard streams.
  bool script = false;
};

// The same start, of the file held open.
std::pair<pid_t, int> spawnProcess(const HeldExecutable& executable,
                                   std::vector<std::string> arguments,
                                   std::vector<std::string> environment,
                                   const SpawnOptions& options);

}  // namespace platform::foundation
