#include "platform/foundation/workspace.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <thread>

#include "platform/foundation/installed_executable.h"
#include "platform/foundation/process_spawn.h"

extern char** environ;

namespace platform::foundation {
namespace {

bool isActivationToken(std::string_view entry) {
  return entry.starts_with("DESKTOP_STARTUP_ID=") || entry.starts_with("XDG_ACTIVATION_TOKEN=");
}

// A process start prepared on the caller's thread (the environment is read
// there) and carried out on the launch thread.
struct Launch {
  std::filesystem::path executable;
  std::filesystem::path bundle;
  std::vector<std::string> arguments;    // argv, program name first
  std::vector<std::string> environment;  // "NAME=value"

  // Starts the process from what was judged; its id, or the error that kept
  // it from starting.
  std::pair<pid_t, int> start() {
    JudgedExecutable judged;
    int error = 0;
    if (judgeApplication(bundle, judged, &error)) return {0, error};
    return spawnProcess(judged.held(), arguments, environment, SpawnOptions{});
  }
};

}  // namespace

std::filesystem::path applicationExecutable(const std::filesystem::path& applicationURL) {
  return applicationURL / "Contents" / "MacOS" / applicationURL.stem();
}

std::optional<std::string> judgeApplication(const std::filesystem::path& applicationURL,
                                            JudgedExecutable& judged, int* error) {
  return installedExecutableRefusal({"the application", "the application"}, applicationURL,
                                    applicationExecutable(applicationURL), judged, error);
}

std::optional<std::string> applicationRefusal(const std::filesystem::path& applicationURL) {
  JudgedExecutable judged;
  return judgeApplication(applicationURL, judged);
}

void Workspace::open(const std::vector<std::string>& urls, const std::filesystem::path& applicationURL,
                     const OpenConfiguration& configuration, OpenCompletion completion) {
  Launch launch;
  launch.bundle = applicationURL;
  launch.executable = applicationExecutable(applicationURL);
  launch.arguments.push_back(launch.executable.string());
  launch.arguments.insert(launch.arguments.end(), urls.begin(), urls.end());
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!configuration.activates && isActivationToken(*entry)) continue;
    launch.environment.emplace_back(*entry);
  }

  struct Job {
    Launch launch;
    OpenCompletion completion;
  };
  auto job = std::make_shared<Job>(Job{std::move(launch), std::move(completion)});
  try {
    std::thread([job] {
      const auto [pid, error] = job->launch.start();
      if (error != 0) {
        job->completion(std::nullopt, std::error_code(error, std::generic_category()));
        return;
      }
      job->completion(RunningApplication{pid, job->launch.bundle}, std::error_code());
      // Reap the process when it ends, so it never lingers as a zombie.
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error& error) {
    job->completion(std::nullopt, error.code());  // no thread, so no launch
  }
}

Workspace& Workspace::shared() {
  static Workspace workspace;
  return workspace;
}

}  // namespace platform::foundation
