// The built shared object, loaded as the addon loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "bridge/plenda_widget_bridge.h"
#include "tests/support/process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_directory.h"

namespace {

using plenda::testing::runProcess;
using plenda::testing::ScopedEnvironment;
using plenda::testing::TemporaryDirectory;
namespace fs = std::filesystem;

const fs::path kLibrary = PLENDA_BRIDGE_LIBRARY;

template <typename Function>
Function bind(void* handle, const char* name) {
  return reinterpret_cast<Function>(dlsym(handle, name));
}

TEST(BridgeLibrary, ExportsTheFiveFunctionsAndNothingElse) {
  EXPECT_EQ(kLibrary.filename(), "libPlendaWidgetBridge.dylib");
  const auto result = runProcess("/usr/bin/nm", {"-D", "--defined-only", "--format=just-symbols", kLibrary.string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::set<std::string> exported;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) exported.insert(line);
  EXPECT_EQ(exported, (std::set<std::string>{"plenda_widget_bridge_abi_version", "plenda_widget_container_path",
                                             "plenda_widget_free_string", "plenda_widget_reload_kind",
                                             "plenda_widget_reload_timelines"}));
}

TEST(BridgeLibrary, WorksThroughTheLoader) {
  TemporaryDirectory dir;
  fs::create_directories(dir / "group.a");
  ScopedEnvironment env;
  env.set("PLATFORM_APP_GROUPS_DIR", dir.path().string());

  void* handle = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  const auto version = bind<decltype(&plenda_widget_bridge_abi_version)>(handle, "plenda_widget_bridge_abi_version");
  const auto containerPath = bind<decltype(&plenda_widget_container_path)>(handle, "plenda_widget_container_path");
  const auto reloadKind = bind<decltype(&plenda_widget_reload_kind)>(handle, "plenda_widget_reload_kind");
  const auto freeString = bind<decltype(&plenda_widget_free_string)>(handle, "plenda_widget_free_string");
  ASSERT_TRUE(version && containerPath && reloadKind && freeString);

  EXPECT_EQ(version(), PLENDA_WIDGET_BRIDGE_ABI_VERSION);
  char* error = nullptr;
  char* path = containerPath("group.a", &error);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), (dir / "group.a").string());
  EXPECT_EQ(error, nullptr);
  freeString(path);
  EXPECT_EQ(reloadKind("dayplenda", &error), 0);
  ASSERT_NE(error, nullptr);
  EXPECT_STREQ(error, "A supported native widget kind is required.");
  freeString(error);
  freeString(nullptr);
  // Left open, as the addon leaves it.
}

}  // namespace
