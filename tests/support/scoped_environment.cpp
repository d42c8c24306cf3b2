#include "tests/support/scoped_environment.h"

#include <cstdlib>
#include <stdexcept>

#include "tests/support/temporary_directory.h"

namespace plenda::testing {

ScopedEnvironment::~ScopedEnvironment() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

void ScopedEnvironment::remember(const std::string& name) {
  if (saved_.count(name) != 0) return;
  const char* old = std::getenv(name.c_str());
  saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
}

void ScopedEnvironment::set(const std::string& name, const std::string& value) {
  remember(name);
  ::setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::unset(const std::string& name) {
  remember(name);
  ::unsetenv(name.c_str());
}

ScopedMainBundle::ScopedMainBundle(std::optional<std::string> groupID, std::optional<std::string> scheme,
                                   std::filesystem::path bundlePath) {
  std::map<std::string, std::string, std::less<>> info;
  if (groupID) info["PlendaWidgetAppGroup"] = *groupID;
  if (scheme) info["PlendaWidgetURLScheme"] = *scheme;
  previous_ = platform::foundation::Bundle::setMainOverride(
      platform::foundation::Bundle(std::move(bundlePath), std::move(info)));
}

ScopedMainBundle::~ScopedMainBundle() { platform::foundation::Bundle::setMainOverride(std::move(previous_)); }

ContainerFixture::ContainerFixture(const std::string& timeZone, const std::string& groupID) {
  std::string pattern = (std::filesystem::temp_directory_path() / "plenda-groups-XXXXXX").string();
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
  bundle_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void ContainerFixture::writeSnapshot(const std::string& json) const { writeFile(container_ / "snapshot.json", json); }

}  // namespace plenda::testing
