#include "fuzz/example_container.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "platform/foundation/bundle.h"

namespace plenda::fuzzing {
namespace {

std::filesystem::path makeContainer() {
  namespace fs = std::filesystem;
  // In memory where the machine has it: the writers sync every file they
  // write, which on a disk would set the pace of the fuzzing.
  std::error_code error;
  const fs::path temporary = fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
                                 ? fs::path("/dev/shm")
                                 : fs::temp_directory_path();
  std::string pattern = (temporary / "plenda-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  static const fs::path root = pattern;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  });
  const auto container = root / "group.fuzz.plenda";
  fs::create_directory(container);
  fs::permissions(container, fs::perms::owner_all);
  fs::copy_file(PLENDA_EXAMPLE_SNAPSHOT, container / "snapshot.json");

  ::setenv("PLATFORM_APP_GROUPS_DIR", root.c_str(), 1);
  ::setenv("TZ", "Asia/Shanghai", 1);
  char now[32];
  std::snprintf(now, sizeof now, "%.3f", kNow);
  ::setenv("PLATFORM_NOW", now, 1);
  // Not inside an application bundle: a command finds no host to start and
  // ends before it writes its request.
  platform::foundation::Bundle::setMainOverride(platform::foundation::Bundle(
      root / "not-a-bundle",
      {{"PlendaWidgetAppGroup", "group.fuzz.plenda"}, {"PlendaWidgetURLScheme", "plenda"}}));
  return container;
}

}  // namespace

const std::filesystem::path& exampleContainer() {
  static const std::filesystem::path container = makeContainer();
  return container;
}

}  // namespace plenda::fuzzing
