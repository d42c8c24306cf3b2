#include "platform/foundation/bundle.h"

#include <plist/plist.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

namespace platform::foundation {
namespace {

// The string entries of a property list's top-level dictionary.
std::map<std::string, std::string, std::less<>> stringEntries(std::string_view bytes) {
  std::map<std::string, std::string, std::less<>> entries;
  if (bytes.empty() || bytes.size() > Bundle::kMaxInfoPlistBytes) return entries;

  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  if (root == nullptr) return entries;
  std::unique_ptr<void, decltype(&plist_free)> owner(root, &plist_free);
  if (plist_get_node_type(root) != PLIST_DICT) return entries;

  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(root, &iter);
  if (iter == nullptr) return entries;
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(root, iter, &key, &value);
    if (key == nullptr) break;
    std::string name(key);
    free(key);  // NOLINT: allocated by libplist with malloc
    if (value != nullptr && plist_get_node_type(value) == PLIST_STRING) {
      char* text = nullptr;
      plist_get_string_val(value, &text);
      if (text != nullptr) {
        entries.emplace(std::move(name), std::string(text));
        free(text);  // NOLINT
      }
    }
  }
  free(iter);  // NOLINT
  return entries;
}

std::mutex& overrideMutex() {
  static std::mutex mutex;
  return mutex;
}
std::optional<Bundle>& overrideSlot() {
  static std::optional<Bundle> slot;
  return slot;
}

}  // namespace

Bundle::Bundle(std::filesystem::path bundlePath, std::map<std::string, std::string, std::less<>> info)
    : path_(std::move(bundlePath)), info_(std::move(info)) {}

Bundle Bundle::withInfoPlist(std::filesystem::path bundlePath, std::string_view plistBytes) {
  return Bundle(std::move(bundlePath), stringEntries(plistBytes));
}

Bundle Bundle::atPath(const std::filesystem::path& bundlePath) {
  std::ifstream in(bundlePath / "Contents" / "Info.plist", std::ios::binary);
  if (!in) return Bundle(bundlePath, {});
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return withInfoPlist(bundlePath, bytes);
}

std::optional<std::filesystem::path> bundlePathForExecutable(const std::filesystem::path& executable) {
  const auto macOS = executable.parent_path();
  const auto contents = macOS.parent_path();
  if (macOS.filename() != "MacOS" || contents.filename() != "Contents") return std::nullopt;
  const auto bundle = contents.parent_path();
  if (bundle.empty() || bundle == bundle.root_path()) return std::nullopt;
  return bundle;
}

const Bundle& Bundle::main() {
  {
    std::lock_guard lock(overrideMutex());
    if (overrideSlot()) return *overrideSlot();
  }
  static const Bundle executableBundle = [] {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return Bundle({}, {});
    if (auto bundle = bundlePathForExecutable(exe)) return Bundle::atPath(*bundle);
    return Bundle(exe.parent_path(), {});
  }();
  return executableBundle;
}

std::optional<Bundle> Bundle::setMainOverride(std::optional<Bundle> bundle) {
  std::lock_guard lock(overrideMutex());
  return std::exchange(overrideSlot(), std::move(bundle));
}

std::optional<std::string> Bundle::string(std::string_view key) const {
  const auto found = info_.find(key);
  if (found == info_.end()) return std::nullopt;
  return found->second;
}

}  // namespace platform::foundation
