#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plenda::testing {

struct ProcessResult {
  int exitCode = -1;  // 128 + signal number when killed by a signal
  std::string out;
  std::string err;
};

// Runs a program (no shell) with the current environment plus `environment`
// (an empty value unsets a variable), feeding it nothing on standard input,
// and waits for it to end.
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {});

// Copies the built extension bundle (its Info.plist optionally replaced) into
// "<dir>/Plenda.app/Contents/PlugIns/PlendaWidgets.appex" and returns the
// path of the copied executable.
std::filesystem::path installExtension(const std::filesystem::path& dir,
                                       const std::optional<std::string>& infoPlist = std::nullopt);

// An Info.plist for the extension with the given settings; absent ones are left out.
std::string extensionInfoPlist(const std::optional<std::string>& groupID, const std::optional<std::string>& scheme,
                               bool withEntry = true);

}  // namespace plenda::testing
