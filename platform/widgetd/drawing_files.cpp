/*
 * Names the temporary files of a drawing and recognises such names later. `fresh` joins a dot, the
 * widget id, another dot, a random UUID and a suffix, and `isDrawingFileName` strips the same
 * parts from both ends. A change to the form of the name must be made in both.
 */
#include "platform/widgetd/drawing_files.h"

#include <array>
#include <stdexcept>
#include <string>

#include "platform/foundation/uuid.h"
#include "platform/widgetd/desktop.h"

namespace platform::widgetd {
namespace {

constexpr std::string_view kPictureSuffix = ".png";
constexpr std::string_view kTreeSuffix = ".json";
constexpr std::size_t kUUIDLength = 36;

}  // namespace

DrawingFiles DrawingFiles::fresh(const std::filesystem::path& pictures, std::string_view id) {
  if (!isWidgetId(id)) throw std::invalid_argument("not a widget id: " + std::string(id));
  const auto stem = "." + std::string(id) + "." + foundation::randomUUIDString();
  return {pictures / (stem + std::string(kPictureSuffix)),
          pictures / (stem + std::string(kTreeSuffix))};
}

bool DrawingFiles::isDrawingFileName(std::string_view name) {
  if (!name.starts_with('.')) return false;
  name.remove_prefix(1);
  bool suffixed = false;
  for (const auto suffix : std::array{kPictureSuffix, kTreeSuffix}) {
    if (name.ends_with(suffix)) {
      name.remove_suffix(suffix.size());
      suffixed = true;
      break;
    }
  }
  // Needs at least 37 bytes, the UUID and the dot before it, so that the cuts below stay within
  // the name.
  if (!suffixed || name.size() < kUUIDLength + 1) return false;
  const auto uuid = name.substr(name.size() - kUUIDLength);
  name.remove_suffix(kUUIDLength);
  if (!name.ends_with('.')) return false;
  name.remove_suffix(1);
  return foundation::isCanonicalUUID(uuid) && isWidgetId(name);
}

}  // namespace platform::widgetd
