/*
 * Derives the state folder from the environment, has its path judged for a given user, and words a
 * refusal.
 */
#include "platform/widgetd/service_paths.h"

#include <cstdlib>

namespace platform::widgetd {
namespace {

std::optional<std::filesystem::path> absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  // An empty or relative value counts as unset, so the caller moves on to its next choice.
  if (value == nullptr || *value != '/') return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

std::optional<ServicePaths> ServicePaths::fromEnvironment() {
  // Takes precedence over the other variables and may be relative: it is resolved against the
  // working folder at the time of the call.
  if (const char* explicitFolder = std::getenv("PLATFORM_WIDGETD_DIR");
      explicitFolder != nullptr && *explicitFolder != '\0') {
    return ServicePaths{std::filesystem::absolute(explicitFolder)};
  }
  auto state = absoluteVariable("XDG_STATE_HOME");
  if (!state) {
    const auto home = absoluteVariable("HOME");
    if (!home) return std::nullopt;
    state = *home / ".local" / "state";
  }
  // With only HOME=/home/u set, this gives /home/u/.local/state/platform/widgetd.
  return ServicePaths{*state / "platform" / "widgetd"};
}

std::optional<PathProblem> ServicePaths::stateProblem(uid_t user, bool makeMissing) const {
  return foundation::ownedFolderPathProblem(
      state, {user, makeMissing ? std::optional<mode_t>(0700) : std::nullopt});
}

std::string ServicePaths::refusal(const PathProblem& problem) const {
  return foundation::pathRefusal("the state folder", state, problem);
}

}  // namespace platform::widgetd
