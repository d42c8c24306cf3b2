#include "widgets/channel/container_files.h"

#include "platform/foundation/bounded_read.h"

namespace plenda {

std::optional<std::string> readBoundedFile(const std::filesystem::path& file) {
  using platform::foundation::SymbolicLinks;
  const auto bytes =
      platform::foundation::readRegularFile(file, {.maxBytes = kMaxContainerFileBytes,
                                                   .links = SymbolicLinks::refusedAtFileAndFolder,
                                                   .padding = 0});
  if (!bytes) return std::nullopt;
  return std::string(bytes->view());
}

}  // namespace plenda
