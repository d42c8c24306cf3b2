/*
 * Reads a small container file whole or not at all, choosing the reader's link policy by whether a
 * container is given.
 */
#include "widgets/channel/container_files.h"

#include "platform/foundation/bounded_read.h"

namespace plenda {

std::optional<std::string> readBoundedFile(const std::filesystem::path& file,
                                           const std::optional<std::filesystem::path>& container) {
  using platform::foundation::SymbolicLinks;
  const auto bytes = platform::foundation::readRegularFile(
      file, {.maxBytes = kMaxContainerFileBytes,
             .links = container ? SymbolicLinks::refusedBelow : SymbolicLinks::refusedAtFileAndFolder,
             .padding = 0,
             .below = container.value_or(std::filesystem::path())});
  if (!bytes) return std::nullopt;
  // Copied into a string of its own, since `bytes` ends with this call.
  return std::string(bytes->view());
}

}  // namespace plenda
