#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plenda::testing {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the value goes away.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// What a test lays out has the modes the test means, whatever the umask it
// runs under (002 leaves folders and files writable by their group, which the
// rule of every judged place refuses): folders and executables 0755, other
// files 0644.
inline constexpr auto kFolderMode = std::filesystem::perms(0755);
inline constexpr auto kExecutableMode = std::filesystem::perms(0755);
inline constexpr auto kFileMode = std::filesystem::perms(0644);

// Makes the folder and every folder missing on its way, each with `mode`.
void makeFolders(const std::filesystem::path& folder, std::filesystem::perms mode = kFolderMode);
// Gives the folder at `folder` and everything in it the modes the build lays
// Plenda.app out with, whatever the modes of what was copied into it and the
// umask: folders, and files that may be run, kExecutableMode; other files
// kFileMode. Links are left as they are.
void setTreeModes(const std::filesystem::path& folder);
// Writes the file in place: for a file that no other process reads or runs
// meanwhile. Folders missing on its way are made as makeFolders makes them,
// and a file it makes gets kFileMode.
void writeFile(const std::filesystem::path& path, std::string_view contents);
// writeFile for a file that is run: it gets kExecutableMode, whether it was
// made or was there already.
void writeExecutable(const std::filesystem::path& path, std::string_view contents);
// Puts the contents (or a copy of `source`, with `mode`) at `path` whole:
// written under a temporary name in the same folder, then renamed over it. A
// process that still runs or reads the old file keeps that one, and no
// reader sees the new one half written. For a file that a started process
// (one that may not have ended yet, or one started at any moment) may use.
void replaceFile(const std::filesystem::path& path, std::string_view contents);
void replaceWithCopy(const std::filesystem::path& source, const std::filesystem::path& path,
                     std::filesystem::perms mode);
std::string readFile(const std::filesystem::path& path);
// The names in a folder, sorted; none when it does not exist.
std::vector<std::string> folderEntries(const std::filesystem::path& folder);

}  // namespace plenda::testing
