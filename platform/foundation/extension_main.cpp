/*
 * Starts a function whose name comes from the main bundle. The arguments are stored before the
 * bundle is consulted, so the started function can already read them through processArguments;
 * each failed check reports to stderr and returns 70.
 */
#include "platform/foundation/extension_main.h"

#include <dlfcn.h>

#include <cstdio>

#include "platform/foundation/bundle.h"
#include "platform/foundation/signal_cancellation.h"
#include "platform/foundation/utf8.h"

namespace platform::foundation {
namespace {

std::vector<std::string>& storedArguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

}  // namespace

const std::vector<std::string>& processArguments() { return storedArguments(); }

int extensionMain(int argc, char** argv) {
  // Before anything else, so that a signal at any moment of the request
  // cancels it instead of ending the process.
  cancellationBySignals();
  auto& arguments = storedArguments();
  // With argc 3 this copies argv[1] and argv[2]; with argc 0 both ends equal argv, so the list is
  // empty.
  arguments.assign(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));

  const auto& bundle = Bundle::main();
  if (const auto& problem = bundle.problem()) {
    std::fprintf(stderr, "%s\n", oneLine(*problem).c_str());
    return 70;
  }
  const auto entryName = bundle.string("PlatformExtensionEntry");
  if (!entryName || entryName->empty()) {
    std::fputs("extension bundle names no entry (PlatformExtensionEntry)\n", stderr);
    return 70;
  }
  // RTLD_DEFAULT searches what the process has already loaded; no library is opened here.
  void* symbol = ::dlsym(RTLD_DEFAULT, entryName->c_str());
  if (symbol == nullptr) {
    std::fprintf(stderr, "extension entry not found: %s\n", entryName->c_str());
    return 70;
  }
  using Entry = int (*)();
  return reinterpret_cast<Entry>(symbol)();
}

}  // namespace platform::foundation
