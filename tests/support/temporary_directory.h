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

void writeFile(const std::filesystem::path& path, std::string_view contents);
std::string readFile(const std::filesystem::path& path);
// The names in a folder, sorted; none when it does not exist.
std::vector<std::string> folderEntries(const std::filesystem::path& folder);

}  // namespace plenda::testing
