#include "platform/foundation/workspace.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <thread>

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

  // Starts the process; its id, or the error that kept it from starting.
  std::pair<pid_t, int> start() {
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (int error = posix_spawn_file_actions_init(&actions); error != 0) return {0, error};
    if (int error = posix_spawnattr_init(&attributes); error != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return {0, error};
    }
    int error = 0;
    for (int fd = 0; fd <= 2 && error == 0; ++fd) {
      error = posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &none);
    if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &all);
    if (error == 0) {
      error = posix_spawnattr_setflags(&attributes,
                                       POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    pid_t pid = 0;
    if (error == 0) error = ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return {error == 0 ? pid : 0, error};
  }
};

}  // namespace

std::filesystem::path applicationExecutable(const std::filesystem::path& applicationURL) {
  return applicationURL / "Contents" / "MacOS" / applicationURL.stem();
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
