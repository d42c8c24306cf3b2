#include "platform/foundation/installed_executable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/owned_entry.h"

namespace platform::foundation {
namespace {

using Kind = OwnedEntryRules::Kind;

// What the kernel reads of a file to find a "#!" line.
constexpr std::size_t kScriptHead = 256;
// Interpreters that are scripts in turn, as deep as the kernel follows them.
constexpr int kDeepestInterpreters = 4;

std::string named(std::string_view what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string();
}

// The refusal of a script's interpreter, when the file held as `held` at
// `path` (named as `what`) is a script; nothing when it is none, or when its
// interpreters are sound. `script` tells whether it is one.
std::optional<std::string> interpreterRefusal(std::string_view what,
                                              const std::filesystem::path& path, int held,
                                              int depth, bool& script, int& error) {
  script = false;
  const auto readable = openHeldForReading(held);
  char head[kScriptHead];
  ssize_t length = -1;
  if (readable.isOpen()) {
    while ((length = ::pread(readable.get(), head, sizeof head, 0)) < 0 && errno == EINTR) {
    }
  }
  if (length < 0) {
    error = errno;
    return named(what, path) + " cannot be read: " + std::strerror(error);
  }
  if (length < 2 || head[0] != '#' || head[1] != '!') return std::nullopt;
  script = true;
  const auto end = head + length;
  auto start = head + 2;
  while (start < end && (*start == ' ' || *start == '\t')) ++start;
  auto stop = start;
  while (stop < end && *stop != ' ' && *stop != '\t' && *stop != '\n' && *stop != '\0') ++stop;
  error = EACCES;
  // A name that runs to the end of what the kernel reads may go on past it.
  if (stop == end && static_cast<std::size_t>(length) == sizeof head)
    return named(what, path) + " is a script whose first line is too long to judge";
  const std::filesystem::path interpreter(std::string(start, stop));
  if (!interpreter.is_absolute())
    return named(what, path) + " is a script whose interpreter is not named by an absolute path";
  if (depth == kDeepestInterpreters) {
    return named(what, path) + " is a script whose interpreters are scripts more than " +
           std::to_string(kDeepestInterpreters) + " deep";
  }
  FileDescriptor file;
  std::optional<std::string> refusal;
  if (const auto problem = installedEntryProblem(interpreter, Kind::file, &file)) {
    if (problem->error != 0) error = problem->error;
    refusal = pathRefusal("the interpreter", interpreter, *problem, true);
  } else {
    bool nested = false;
    refusal =
        interpreterRefusal("the interpreter", interpreter, file.get(), depth + 1, nested, error);
  }
  if (!refusal) return std::nullopt;
  return named(what, path) + " is a script, and " + *refusal;
}

}  // namespace

std::optional<std::string> installedExecutableRefusal(const InstalledNames& names,
                                                      const std::filesystem::path& bundle,
                                                      const std::filesystem::path& executable,
                                                      JudgedExecutable& judged, int* error) {
  int unused = 0;
  int& why = error != nullptr ? *error : unused;
  why = EACCES;
  const auto refused = [&why](const PathProblem& problem, std::string line) {
    if (problem.error != 0) why = problem.error;
    return line;
  };
  FileDescriptor file;
  if (const auto problem = installedEntryProblem(executable, Kind::file, &file))
    return refused(*problem, pathRefusal(names.executable, executable, *problem, true));
  FileDescriptor folder;
  if (const auto problem = installedEntryProblem(bundle, Kind::folder, &folder))
    return refused(*problem, pathRefusal(names.bundle, bundle, *problem, true));
  if (const auto problem = installedTreeProblem(folder.get(), bundle, ::geteuid()))
    return refused(*problem, installedTreeRefusal(names.bundle, bundle, *problem));

  // The file to start is the one the bundle was judged with: only root or
  // this user could have put another in its place meanwhile.
  const auto inBundle = openBelow(folder.get(), executable.lexically_relative(bundle), O_PATH);
  struct stat held {};
  struct stat there {};
  if (!inBundle.isOpen() || ::fstat(inBundle.get(), &there) != 0 ||
      ::fstat(file.get(), &held) != 0 || held.st_dev != there.st_dev ||
      held.st_ino != there.st_ino) {
    return named(names.executable, executable) + " changed while it was judged";
  }
  bool script = false;
  if (auto refusal =
          interpreterRefusal(names.executable, executable, file.get(), 0, script, why)) {
    return refusal;
  }
  judged.file = std::move(file);
  judged.script = script;
  why = 0;
  return std::nullopt;
}

}  // namespace platform::foundation
