#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/foundation/bundle.h"
#include "tests/support/scoped_environment.h"

namespace plenda::testing {

// Makes Bundle::main() answer a bundle with the given settings for the life
// of the value (an absent value leaves the key out).
class ScopedMainBundle {
 public:
  ScopedMainBundle(std::optional<std::string> groupID, std::optional<std::string> scheme,
                   std::filesystem::path bundlePath =
                       "/nonexistent/Plenda.app/Contents/PlugIns/PlendaWidgets.appex");
  ~ScopedMainBundle();
  ScopedMainBundle(const ScopedMainBundle&) = delete;
  ScopedMainBundle& operator=(const ScopedMainBundle&) = delete;

 private:
  std::optional<platform::foundation::Bundle> previous_;
};

// A temporary App Group root holding one container, with the environment
// and the main bundle pointing at it, and TZ set to the given zone.
class ContainerFixture {
 public:
  explicit ContainerFixture(const std::string& timeZone = "Asia/Shanghai",
                            const std::string& groupID = "group.test.plenda");
  ~ContainerFixture();
  ContainerFixture(const ContainerFixture&) = delete;
  ContainerFixture& operator=(const ContainerFixture&) = delete;

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& container() const { return container_; }
  void writeSnapshot(const std::string& json) const;
  ScopedEnvironment& environment() { return environment_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path container_;
  ScopedEnvironment environment_;
  std::optional<ScopedMainBundle> bundle_;
};

}  // namespace plenda::testing
