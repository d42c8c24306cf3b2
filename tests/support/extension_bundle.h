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
// A host runs only while a StandInHostLifeline of `dir` is held.
void installStandInHost(const std::filesystem::path& dir, const std::string& script);

// What ties the stand-in hosts of "<dir>/Plenda.app" to the test: while the
// value is there they may run; once it goes (or the test's process dies,
// however it dies) every such host ends at once, doing nothing more, and one
// started later ends as it starts. The value's end waits (at most a minute)
// until the hosts are gone.
class StandInHostLifeline {
 public:
  explicit StandInHostLifeline(const std::filesystem::path& dir);
  ~StandInHostLifeline();
  StandInHostLifeline(const StandInHostLifeline&) = delete;
  StandInHostLifeline& operator=(const StandInHostLifeline&) = delete;

 private:
  int lifeline_ = -1;  // locked exclusively while the hosts may run
  int running_ = -1;   // every running host holds a shared lock on it
};

// A host application that cannot be started: its executable is there but
// may not be run.
void installBrokenHost(const std::filesystem::path& dir);

}  // namespace plenda::testing
