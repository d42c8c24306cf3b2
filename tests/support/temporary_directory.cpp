/*
 * Gives tests a folder of their own and writes files into it with modes that do not depend on the
 * umask. Files are written in two ways: writeFile works on the path itself, while replaceFile and
 * replaceWithCopy go through replaceThrough, which fills a temporary file and renames it into
 * place.
 */
#include "tests/support/temporary_directory.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace plenda::testing {

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "plenda-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Taken after the call, because mkdtemp writes the chosen name over the X's in the pattern.
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  // Removing entries needs write and search rights on the folder, which a test may have taken
  // away. Errors are dropped since a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void makeFolders(const std::filesystem::path& folder, std::filesystem::perms mode) {
  // Ends the recursion at a folder that exists, whose mode is left alone, or at the empty parent
  // of a relative name such as "a".
  if (folder.empty() || std::filesystem::is_directory(folder)) return;
  makeFolders(folder.parent_path(), mode);
  // The creation mode passes through the umask: set on what was made.
  if (std::filesystem::create_directory(folder)) std::filesystem::permissions(folder, mode);
}

void setTreeModes(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  // Each folder gets its mode before the iterator enters it, so one copied without read or search
  // rights can still be walked.
  fs::permissions(folder, kFolderMode);
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Must come first: is_directory and permissions follow links and would change the target.
    if (entry.is_symlink()) continue;
    if (entry.is_directory()) {
      fs::permissions(entry.path(), kFolderMode);
    } else {
      // One execute bit of the three is enough: 0700 becomes 0755, while 0640 becomes 0644.
      const bool runs = (entry.status().permissions() & fs::perms(0111)) != fs::perms::none;
      fs::permissions(entry.path(), runs ? kExecutableMode : kFileMode);
    }
  }
}

void writeFile(const std::filesystem::path& path, std::string_view contents) {
  makeFolders(path.parent_path());
  // Asked before the stream creates the file. The link itself is looked at, so a dangling one
  // counts as present.
  const bool made = !std::filesystem::exists(std::filesystem::symlink_status(path));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  out.close();
  // Checked after close, which flushes, so a full disk is noticed too.
  if (!out) throw std::runtime_error("cannot write " + path.string());
  if (made) std::filesystem::permissions(path, kFileMode);
}

void writeExecutable(const std::filesystem::path& path, std::string_view contents) {
  writeFile(path, contents);
  std::filesystem::permissions(path, kExecutableMode);
}

namespace {

// A new empty file beside `path`, under a name of its own.
std::filesystem::path temporaryBeside(const std::filesystem::path& path) {
  makeFolders(path.parent_path());
  std::string pattern =
      (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("cannot make a temporary file beside " + path.string());
  ::close(fd);
  return pattern;
}

// Fills the temporary file and renames it over `path`; it is removed when
// either fails.
template <class Fill>
void replaceThrough(const std::filesystem::path& path, Fill fill) {
  const auto temporary = temporaryBeside(path);
  try {
    fill(temporary);
    std::filesystem::rename(temporary, path);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
}

}  // namespace

void replaceFile(const std::filesystem::path& path, std::string_view contents) {
  replaceThrough(path,
                 [&](const std::filesystem::path& temporary) { writeFile(temporary, contents); });
}

void replaceWithCopy(const std::filesystem::path& source, const std::filesystem::path& path,
                     std::filesystem::perms mode) {
  replaceThrough(path, [&](const std::filesystem::path& temporary) {
    // mkstemp has already made the target, so a plain copy would fail.
    std::filesystem::copy_file(source, temporary,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(temporary, mode);
  });
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A missing folder or an error midway ends the loop without throwing, with the names found so
  // far.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace plenda::testing
