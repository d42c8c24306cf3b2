#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/json_value.h"
#include "tests/support/container_fixture.h"
#include "tests/support/extension_bundle.h"
#include "tests/support/process.h"
#include "tests/support/temporary_directory.h"

namespace plenda::testing {

// The real extension inside a temporary Plenda.app, with an App Group
// container of its own (Asia/Shanghai), asked at 2026-01-15 12:00 there.
class InstalledExtension : public ::testing::Test {
 protected:
  InstalledExtension() : widgets(installExtension(dir.path(), extensionInfoPlist("group.test.plenda", "plenda"))) {}

  static std::map<std::string, std::string> environment() { return {{"PLATFORM_NOW", "1768449600"}}; }
  ProcessResult run(const std::vector<std::string>& arguments) const {
    return runProcess(widgets, arguments, environment());
  }
  // A request that must succeed quietly, its answer parsed.
  platform::foundation::JSONValue answer(const std::vector<std::string>& arguments) const {
    const auto result = run(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return platform::foundation::JSONValue::parse(result.out).value_or(platform::foundation::JSONValue());
  }

  TemporaryDirectory dir;
  ContainerFixture container;
  std::filesystem::path widgets;
  // Every stand-in host the test's requests open ends with the test.
  StandInHostLifeline hostLifeline{dir.path()};
};

}  // namespace plenda::testing
