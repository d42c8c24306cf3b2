#include "tests/support/extension_bundle.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/process.h"
#include "tests/support/temporary_directory.h"

namespace plenda::testing {

std::string extensionInfoPlist(const std::optional<std::string>& groupID,
                               const std::optional<std::string>& scheme, bool withEntry) {
  std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
  if (withEntry) plist += "<key>PlatformExtensionEntry</key><string>PlendaWidgets_main</string>\n";
  if (groupID) plist += "<key>PlendaWidgetAppGroup</key><string>" + *groupID + "</string>\n";
  if (scheme) plist += "<key>PlendaWidgetURLScheme</key><string>" + *scheme + "</string>\n";
  return plist + "</dict></plist>\n";
}

std::filesystem::path installExtension(const std::filesystem::path& dir,
                                       const std::optional<std::string>& infoPlist) {
  namespace fs = std::filesystem;
  const fs::path source = PLENDA_APPEX_DIR;
  const fs::path appex = dir / "Plenda.app/Contents/PlugIns/PlendaWidgets.appex";
  makeFolders(appex / "Contents/MacOS");
  // copy_file without options fails when the target exists, so the extension can be installed only
  // once per folder.
  fs::copy_file(source / "Contents/MacOS/PlendaWidgets", appex / "Contents/MacOS/PlendaWidgets");
  fs::copy(source / "Contents/Frameworks", appex / "Contents/Frameworks",
           fs::copy_options::recursive);
  if (infoPlist) {
    writeFile(appex / "Contents/Info.plist", *infoPlist);
  } else {
    fs::copy_file(source / "Contents/Info.plist", appex / "Contents/Info.plist");
  }
  // Runs last so that it covers every file put into the bundle above.
  setTreeModes(appex);
  return appex / "Contents/MacOS/PlendaWidgets";
}

void installStandInHost(const std::filesystem::path& dir, const std::string& script) {
  namespace fs = std::filesystem;
  const fs::path app = dir / "Plenda.app";
  // A host put in before may still run (or be exiting) from these files;
  // Linux refuses to write over a running program, and a host starting now
  // must not read a script half written.
  replaceWithCopy(fs::path(PLENDA_STAND_IN_HOST_APP) / "Contents/MacOS/Plenda",
                  app / "Contents/MacOS/Plenda", kExecutableMode);
  replaceFile(app / "Contents/Resources/stand-in-host.json", script);
}

// A flock lasts as long as some descriptor of the same open file does, so O_CLOEXEC keeps programs
// started by the test from inheriting and prolonging it. LOCK_EX without LOCK_NB waits if another
// holder has the same folder.
StandInHostLifeline::StandInHostLifeline(const std::filesystem::path& dir)
    : lifeline_(::open((dir / "stand-in-host.lifeline").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)),
      running_(::open((dir / "stand-in-host.running").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
  if (lifeline_ < 0 || running_ < 0 || ::flock(lifeline_, LOCK_EX) != 0) {
    // The destructor doesn't run when the constructor throws, so whichever descriptors did open
    // are closed here.
    if (lifeline_ >= 0) ::close(lifeline_);
    if (running_ >= 0) ::close(running_);
    throw std::runtime_error("cannot hold the stand-in host's lifeline in " + dir.string());
  }
}

StandInHostLifeline::~StandInHostLifeline() {
  ::close(lifeline_);
  // Closing `lifeline_` first releases its lock and tells the hosts to end. The exclusive lock on
  // `running_` is granted only once no host holds its shared one.
  const bool gone = waitUntil([this] { return ::flock(running_, LOCK_EX | LOCK_NB) == 0; });
  ::close(running_);
  if (!gone) ADD_FAILURE() << "a stand-in host still runs a minute after its test ended";
}

void installBrokenHost(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  const fs::path executable = dir / "Plenda.app/Contents/MacOS/Plenda";
  replaceFile(executable, "not a program\n");
  // Without an execute bit the system refuses to start the file, whatever its content.
  fs::permissions(executable, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace plenda::testing
