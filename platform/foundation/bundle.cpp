#include "platform/foundation/bundle.h"

#include <plist/plist.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

namespace platform::foundation {
namespace {

// A string node's text, or nothing for a node of another type.
std::optional<std::string> stringValue(plist_t node) {
  if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
  char* text = nullptr;
  plist_get_string_val(node, &text);
  if (text == nullptr) return std::nullopt;
  std::string value(text);
  free(text);  // NOLINT: allocated by libplist with malloc
  return value;
}

// An array of strings, or nothing when the node is no array or holds anything else.
std::optional<std::vector<std::string>> stringArrayValue(plist_t node) {
  if (node == nullptr || plist_get_node_type(node) != PLIST_ARRAY) return std::nullopt;
  std::vector<std::string> values;
  const auto count = plist_array_get_size(node);
  for (uint32_t i = 0; i < count; ++i) {
    auto value = stringValue(plist_array_get_item(node, i));
    if (!value) return std::nullopt;
    values.push_back(std::move(*value));
  }
  return values;
}

struct InfoEntries {
  std::map<std::string, std::string, std::less<>> strings;
  Bundle::StringArrays arrays;
};

InfoEntries readInfoEntries(const std::filesystem::path& plistPath) {
  InfoEntries entries;
  std::ifstream in(plistPath, std::ios::binary);
  if (!in) return entries;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty() || bytes.size() > 1024 * 1024) return entries;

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
    if (auto text = stringValue(value)) {
      entries.strings.emplace(std::move(name), std::move(*text));
    } else if (auto array = stringArrayValue(value)) {
      entries.arrays.emplace(std::move(name), std::move(*array));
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

Bundle::Bundle(std::filesystem::path bundlePath,
               std::map<std::string, std::string, std::less<>> info, StringArrays arrays)
    : path_(std::move(bundlePath)), info_(std::move(info)), arrays_(std::move(arrays)) {}

Bundle Bundle::atPath(const std::filesystem::path& bundlePath) {
  auto entries = readInfoEntries(bundlePath / "Contents" / "Info.plist");
  return Bundle(bundlePath, std::move(entries.strings), std::move(entries.arrays));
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

std::optional<std::vector<std::string>> Bundle::strings(std::string_view key) const {
  const auto found = arrays_.find(key);
  if (found == arrays_.end()) return std::nullopt;
  return found->second;
}

}  // namespace platform::foundation
