#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::widgetd {

// The service's file operations. Everything it writes appears complete at
// once: a temporary file in the same folder, flushed, then renamed into place.

// What a failed write throws; its text names the file and the reason.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `bytes` to `path` (created with `mode`), replacing what was there in
// one step. Throws FileError; the old file stays when the write fails.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode);

// Moves a finished file (written by another process) over `path` in one
// step, after flushing it. Throws FileError.
void replaceFile(const std::filesystem::path& finished, const std::filesystem::path& path);

// A path for a temporary file beside `path`: ".<name>.<random>.tmp<suffix>".
std::filesystem::path temporaryPathBeside(const std::filesystem::path& path,
                                          std::string_view suffix = "");

// Reads a regular file (not through a symbolic link) of at most `limit`
// bytes; nothing when it is missing. Throws FileError when it cannot be
// read, is not a regular file or is larger.
std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit);

// Creates a folder and its missing parents; the ones it creates get `mode`.
// Throws FileError when the folder cannot be made or something else is there.
void makeFolders(const std::filesystem::path& folder, mode_t mode);

}  // namespace platform::widgetd
