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

// Writes the file in place: for a file that no other process reads or runs
// meanwhile.
void writeFile(const std::filesystem::path& path, std::string_view contents);
// Puts the contents (or a copy of `source`, its permissions too) at `path`
// whole: written under a temporary name in the same folder, then renamed over
// it. A process that still runs or reads the old file keeps that one, and no
// reader sees the new one half written. For a file that a started process
// (one that may not have ended yet, or one started at any moment) may use.
void replaceFile(const std::filesystem::path& path, std::string_view contents);
void replaceWithCopy(const std::filesystem::path& source, const std::filesystem::path& path);
std::string readFile(const std::filesystem::path& path);
// The names in a folder, sorted; none when it does not exist.
std::vector<std::string> folderEntries(const std::filesystem::path& folder);

}  // namespace plenda::testing
