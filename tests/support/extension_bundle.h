#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace plenda::testing {

// An Info.plist for the extension with the given settings; absent ones are left out.
std::string extensionInfoPlist(const std::optional<std::string>& groupID,
                               const std::optional<std::string>& scheme, bool withEntry = true);

// Copies the built extension bundle (its executable, drawing module and
// Info.plist, the last optionally replaced) into
// "<dir>/Plenda.app/Contents/PlugIns/PlendaWidgets.appex" and returns the
// path of the copied executable.
std::filesystem::path installExtension(const std::filesystem::path& dir,
                                       const std::optional<std::string>& infoPlist = std::nullopt);

// Puts the stand-in host application (tests/host) in as the executable of
// "<dir>/Plenda.app", the bundle that installExtension fills, with `script`
// as what it should answer. It may be called again in the same folder while a
// host that an earlier call put in still runs: that one keeps its own files.
void installStandInHost(const std::filesystem::path& dir, const std::string& script);

// A host application that cannot be started: its executable is there but
// may not be run.
void installBrokenHost(const std::filesystem::path& dir);

}  // namespace plenda::testing
