#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace plenda {

// Largest record written and largest command result or list hint read.
inline constexpr std::size_t kMaxContainerFileBytes = 8192;

// The bytes (0 to 8192 of them) of a small regular file, or nothing on any
// failure: missing, a symbolic link (the file itself or the folder that holds
// it), not a regular file, over 8192 bytes, or unreadable. The file is opened
// without following a link and without blocking (a FIFO cannot hang the
// read), checked on the open descriptor, and at most 8193 bytes are read, so
// a file that grows after the check is refused rather than cut. Never writes.
// With `container` (the App Group container the file lies in), no folder on
// the way from the container to the file may be a link either: each is opened
// relative to the one before.
std::optional<std::string> readBoundedFile(const std::filesystem::path& file,
                                           const std::optional<std::filesystem::path>& container = {});

}  // namespace plenda
