#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace platform::foundation {

// The bytes of a file read whole, followed by `padding` zero bytes that are
// not part of them: room for parsers that read a little past the end.
class FileBytes {
 public:
  FileBytes(std::unique_ptr<char[]> data, std::size_t size) : data_(std::move(data)), size_(size) {}

  const char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_;
};

// Where a read refuses to go through a symbolic link.
enum class SymbolicLinks {
  followed,                // anywhere: the path is taken as it is
  refusedAtFile,           // the file itself may not be a link
  refusedAtFileAndFolder,  // nor may the folder that holds it
  refusedBelow,            // nor anything on the way from BoundedRead::below to it
};

struct BoundedRead {
  std::size_t maxBytes = 0;  // a file of exactly this size is read; one byte more is refused
  SymbolicLinks links = SymbolicLinks::followed;
  std::size_t padding = 0;
  // For refusedBelow: a folder that was judged (an App Group container), from
  // which every folder on the way to the file is opened relative to the one
  // before; a file not below it is not read.
  std::filesystem::path below = {};
};

// The whole of a small regular file, or nothing on any failure: missing,
// unreadable, a link where the rule refuses one, not a regular file (a
// folder, a FIFO, a device), over the limit, or grown over it while being
// read. The file is opened read-only and without blocking (a FIFO or a
// device cannot hang the call), checked on the open descriptor, and at most
// maxBytes + 1 bytes are read, so a file that grows after the check is
// refused rather than cut. An empty file gives no bytes; never writes.
std::optional<FileBytes> readRegularFile(const std::filesystem::path& file,
                                         const BoundedRead& read);
// The same read of a file already open (from where its descriptor stands),
// for a caller that judged what it opened; `read.links` plays no part.
std::optional<FileBytes> readRegularFile(int descriptor, const BoundedRead& read);

}  // namespace platform::foundation
