/*
 * Redirects the process-wide main bundle and the environment to a temporary folder for the length
 * of a test. The bundle override hands back the one it replaces, and the destructor reinstates it,
 * so overlapping values must end in reverse order of their creation.
 */
#include "tests/support/container_fixture.h"

#include <cstdlib>
#include <stdexcept>

#include "tests/support/temporary_directory.h"

namespace plenda::testing {

ScopedMainBundle::ScopedMainBundle(std::optional<std::string> groupID,
                                   std::optional<std::string> scheme,
                                   std::filesystem::path bundlePath) {
  std::map<std::string, std::string, std::less<>> info;
  if (groupID) info["PlendaWidgetAppGroup"] = *groupID;
  if (scheme) info["PlendaWidgetURLScheme"] = *scheme;
  previous_ = platform::foundation::Bundle::setMainOverride(
      platform::foundation::Bundle(std::move(bundlePath), std::move(info)));
}

ScopedMainBundle::~ScopedMainBundle() {
  platform::foundation::Bundle::setMainOverride(std::move(previous_));
}

ContainerFixture::ContainerFixture(const std::string& timeZone, const std::string& groupID) {
  std::string pattern = (std::filesystem::temp_directory_path() / "plenda-groups-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, hence the mutable string.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  container_ = root_ / groupID;
  std::filesystem::create_directory(container_);
  std::filesystem::permissions(container_, std::filesystem::perms::owner_all);
  environment_.set("PLATFORM_APP_GROUPS_DIR", root_.string());
  environment_.set("TZ", timeZone);
  bundle_.emplace(groupID, "plenda");
}

ContainerFixture::~ContainerFixture() {
  // The earlier main bundle returns before the folder goes; `environment_` is destroyed after this
  // body. The error_code overload keeps a failed removal from throwing out of the destructor.
  bundle_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void ContainerFixture::writeSnapshot(const std::string& json) const {
  writeFile(container_ / "snapshot.json", json);
}

}  // namespace plenda::testing
