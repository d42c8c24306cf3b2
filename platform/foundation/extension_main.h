#pragma once

#include <string>
#include <vector>

namespace platform::foundation {

// The app-extension entry: first makes SIGINT and SIGTERM cancel the work
// (cancellationBySignals), keeps the process's arguments for the extension's
// frameworks, then starts the entry function that the bundle's Info.plist
// names under "PlatformExtensionEntry" (an exported C function without
// arguments returning int) and returns its result. Exits with status 70 when
// the bundle names no entry or the entry cannot be found.
int extensionMain(int argc, char** argv);

// The arguments given to extensionMain, without the program name.
const std::vector<std::string>& processArguments();

}  // namespace platform::foundation
