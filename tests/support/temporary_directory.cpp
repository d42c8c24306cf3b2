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
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path& path, std::string_view contents) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

namespace {

// A new empty file beside `path`, under a name of its own.
std::filesystem::path temporaryBeside(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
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

void replaceWithCopy(const std::filesystem::path& source, const std::filesystem::path& path) {
  replaceThrough(path, [&](const std::filesystem::path& temporary) {
    std::filesystem::copy_file(source, temporary,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(temporary, std::filesystem::status(source).permissions());
  });
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace plenda::testing
