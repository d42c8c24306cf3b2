#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/foundation/installed_executable.h"

namespace platform::foundation {

// How an application is opened. Every option is passed to the workspace and
// kept in the request; what each one means on this platform:
struct OpenConfiguration {
  // Bring the application to the front. Only an activating open hands the
  // application the caller's desktop activation token (DESKTOP_STARTUP_ID,
  // XDG_ACTIVATION_TOKEN); without one it cannot raise itself on our behalf.
  bool activates = true;
  // Add the opened items to the recent items. This platform keeps no such
  // list, so nothing is ever added.
  bool addsToRecentItems = true;
  // Let the system ask the user before opening. This platform never asks.
  bool promptsUserIfNeeded = true;
  // Let an already running copy of the application from another location
  // take the request. This platform always starts the executable inside the
  // given bundle and never substitutes another copy.
  bool allowsRunningApplicationSubstitution = true;
};

struct RunningApplication {
  int processIdentifier = 0;
  std::filesystem::path bundleURL;
};

// Opens URLs with applications.
class Workspace {
 public:
  // Either a running application (and no error) or an error.
  using OpenCompletion = std::function<void(std::optional<RunningApplication> application, std::error_code error)>;

  virtual ~Workspace() = default;

  // Opens the URLs with the application bundle "<Name>.app" at
  // `applicationURL`: starts "<Name>.app/Contents/MacOS/<Name>" with the URLs
  // as its only arguments, never through a shell, detached from the caller
  // (a session of its own, standard streams on /dev/null, no other inherited
  // descriptor but, for a script, the one it is read from; default signal
  // handling) and with the caller's environment.
  // The application is judged before each start as applicationRefusal
  // judges it, and what starts is the executable that was judged; one that
  // is refused is not started (EACCES, or ENOENT and the like when it cannot
  // be examined).
  // Returns at once; the completion runs later, on another thread, with the
  // started application or the error that kept it from starting. The workspace
  // reaps the process when it ends.
  virtual void open(const std::vector<std::string>& urls, const std::filesystem::path& applicationURL,
                    const OpenConfiguration& configuration, OpenCompletion completion);

  static Workspace& shared();
};

// The executable of an application bundle: "<Name>.app/Contents/MacOS/<Name>".
std::filesystem::path applicationExecutable(const std::filesystem::path& applicationURL);

// Why the application may not be started: the one line of refusal when its
// executable, any folder or link on the way to it, anything in the
// application's bundle or the interpreter of a script executable is within
// another user's reach (each must be root's or this user's and writable by no
// one else), or when any of them cannot be shown sound (missing, of the wrong
// kind, not to be examined); as installedExecutableRefusal judges. Nothing
// otherwise.
std::optional<std::string> applicationRefusal(const std::filesystem::path& applicationURL);
// The same judgement, holding the executable judged when it is sound; the
// errno that says why when it is not.
std::optional<std::string> judgeApplication(const std::filesystem::path& applicationURL,
                                            JudgedExecutable& judged, int* error = nullptr);

}  // namespace platform::foundation
