#include "platform/foundation/process_spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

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

}  // namespace

std::pair<pid_t, int> spawnProcess(const std::filesystem::path& executable,
                                   std::vector<std::string> arguments,
                                   std::vector<std::string> environment,
                                   const SpawnOptions& options) {
  auto argv = pointers(arguments);
  auto envp = pointers(environment);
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

}  // namespace platform::foundation
