#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/file_descriptor.h"
#include "platform/foundation/process_spawn.h"

namespace platform::foundation {

// An executable judged for a start and held open (O_PATH), so that what
// starts is what was judged.
struct JudgedExecutable {
  FileDescriptor file;
  bool script = false;  // started through the interpreter on its "#!" line

  HeldExecutable held() const { return {file.get(), script}; }
};

// How a refusal names the executable ("the bundle's file", "the
// application") and the bundle that holds it ("the extension bundle", "the
// application").
struct InstalledNames {
  std::string_view executable;
  std::string_view bundle;
};

// Judges the executable at `executable`, inside the bundle at `bundle`, for a
// start, as what was installed (root's or this user's) is judged:
// - the executable and every folder and link on its way, as
//   installedEntryRefusal judges them;
// - the bundle whole, as installedTreeProblem judges it, the executable being
//   the one that lies in it;
// - a script's interpreter, the absolute path on its "#!" line, as the
//   executable is judged, and so on for an interpreter that is a script in
//   turn. The kernel finds it again by that path, which no one else can
//   change once it is judged. What the interpreter goes on to run is its own
//   affair: /usr/bin/env, root's, passes, and what it then finds on PATH is
//   not judged here.
// Nothing when all is sound: then `judged` holds the executable. Otherwise
// the one line of refusal, and `error`, when given, the errno that says why:
// what kept the system from examining it, or EACCES.
std::optional<std::string> installedExecutableRefusal(const InstalledNames& names,
                                                      const std::filesystem::path& bundle,
                                                      const std::filesystem::path& executable,
                                                      JudgedExecutable& judged,
                                                      int* error = nullptr);

}  // namespace platform::foundation
