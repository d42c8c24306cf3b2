#include "platform/widgetd/leftovers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/entry_removal.h"
#include "platform/foundation/file_descriptor.h"
#include "platform/foundation/folders.h"
#include "platform/foundation/uuid.h"

namespace platform::widgetd {
namespace {

bool isPlainName(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

bool cut(std::string_view& text, std::string_view suffix) {
  if (!text.ends_with(suffix)) return false;
  text.remove_suffix(suffix.size());
  return true;
}

constexpr std::size_t kUUIDLength = 36;

void sweep(const std::filesystem::path& folder, bool inPictures, Sweep& result) {
  const foundation::FileDescriptor opened(
      ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.isOpen()) {
    if (errno != ENOENT)
      result.problems.push_back("cannot look in " + folder.string() + ": " + std::strerror(errno));
    return;
  }
  const auto names = foundation::folderEntryNames(opened.get());
  if (!names) {
    result.problems.push_back("cannot look in " + folder.string() + ": " + std::strerror(errno));
    return;
  }
  for (const auto& name : *names) {
    if (!isServiceTemporary(name, inPictures)) continue;
    if (foundation::removeEntryAt(opened.get(), name.c_str())) {
      ++result.removed;
    } else {
      result.problems.push_back("cannot remove " + (folder / name).string() + ": " +
                                std::strerror(errno));
    }
  }
}

}  // namespace

bool isServiceTemporary(std::string_view name, bool inPictures) {
  if (!name.starts_with('.')) return false;
  name.remove_prefix(1);
  if (cut(name, ".tmp")) return foundation::isCanonicalUUID(name);
  if (!inPictures || !(cut(name, ".png") || cut(name, ".json"))) return false;
  if (name.size() < kUUIDLength + 2 || name[name.size() - kUUIDLength - 1] != '.') return false;
  return foundation::isCanonicalUUID(name.substr(name.size() - kUUIDLength)) &&
         isPlainName(name.substr(0, name.size() - kUUIDLength - 1));
}

Sweep sweepTemporaries(const ServicePaths& paths) {
  Sweep result;
  sweep(paths.state, false, result);
  sweep(paths.pictures(), true, result);
  return result;
}

}  // namespace platform::widgetd
