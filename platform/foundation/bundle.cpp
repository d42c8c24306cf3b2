/*
 * Finds a bundle's Info.plist, parses it with libplist and answers lookups of strings and string
 * arrays by key. Both reading factories end in withInfoPlist, which hands the bytes to
 * infoDictionary; atPath opens the path directly, while installedAt judges the file first and
 * records why it refused one. Bundles made from parsed bytes share the libplist tree when copied,
 * and bundles made from a map answer from that map. main() prefers an override kept in a slot
 * under a mutex, and otherwise uses a bundle built once from the executable's path.
 */
#include "platform/foundation/bundle.h"

#include <plist/plist.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/foundation/bounded_read.h"
#include "platform/foundation/owned_entry.h"

namespace platform::foundation {
namespace {

// The top-level dictionary of a property list, or nothing. Every one of its
// keys is checked to be a key node: libplist ends the process when a lookup
// meets anything else where a key belongs.
std::shared_ptr<void> infoDictionary(std::string_view bytes) {
  // The size limit comes before the cast below: 1 MiB fits easily in the 32-bit length that
  // libplist takes.
  if (bytes.empty() || bytes.size() > Bundle::kMaxInfoPlistBytes) return nullptr;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  if (root == nullptr) return nullptr;
  // Owning the root before its type is checked means that each return below frees the whole tree.
  std::shared_ptr<void> dictionary(root, &plist_free);
  if (plist_get_node_type(root) != PLIST_DICT) return nullptr;

  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(root, &iter);
  if (iter == nullptr) return nullptr;
  const std::unique_ptr<void, decltype(&std::free)> iterOwner(iter, &std::free);
  for (;;) {
    plist_t value = nullptr;
    // A null value marks the end of the dictionary, so an empty one is accepted on the first pass.
    plist_dict_next_item(root, iter, nullptr, &value);  // no key text: it may not be readable
    if (value == nullptr) return dictionary;
    const plist_t key = plist_dict_item_get_key(value);
    if (key == nullptr || plist_get_node_type(key) != PLIST_KEY) return nullptr;
  }
}

// The value of a key of the dictionary, or nullptr.
plist_t item(void* dictionary, std::string_view key) {
  // The copy ends in a NUL, which a string_view need not. A key with a NUL inside would be cut at
  // it, so "a\0b" would find the value of "a"; it finds nothing instead.
  const std::string name(key);
  if (name.find('\0') != std::string::npos) return nullptr;
  return plist_dict_get_item(dictionary, name.c_str());
}

// A string node's text, or nothing for a node of another type. By pointer
// and length: the text may hold a NUL, which libplist's copying reader
// refuses by ending the process.
std::optional<std::string> stringValue(plist_t node) {
  if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
  uint64_t length = 0;
  const char* text = plist_get_string_ptr(node, &length);
  if (text == nullptr) return std::nullopt;
  return std::string(text, static_cast<std::size_t>(length));
}

std::mutex& overrideMutex() {
  static std::mutex mutex;
  return mutex;
}
// To be touched only with overrideMutex held. Like the mutex it is built on first use, so callers
// that run during static initialisation find it ready.
std::optional<Bundle>& overrideSlot() {
  static std::optional<Bundle> slot;
  return slot;
}

}  // namespace

Bundle::Bundle(std::filesystem::path bundlePath, std::map<std::string, std::string, std::less<>> info)
    : path_(std::move(bundlePath)), info_(std::move(info)) {}

Bundle Bundle::withInfoPlist(std::filesystem::path bundlePath, std::string_view plistBytes) {
  Bundle bundle(std::move(bundlePath), {});
  bundle.infoPlist_ = infoDictionary(plistBytes);
  return bundle;
}

Bundle Bundle::atPath(const std::filesystem::path& bundlePath) {
  const auto bytes =
      readRegularFile(bundlePath / "Contents" / "Info.plist", {.maxBytes = kMaxInfoPlistBytes});
  if (!bytes) return Bundle(bundlePath, {});
  return withInfoPlist(bundlePath, bytes->view());
}

// The refused bundle is prepared up front with the path and no values, so each failure only has to
// add its reason.
Bundle Bundle::installedAt(const std::filesystem::path& bundlePath) {
  const auto plist = bundlePath / "Contents" / "Info.plist";
  Bundle refused(bundlePath, {});
  FileDescriptor held;
  if (auto refusal =
          installedEntryRefusal("the bundle's file", plist, OwnedEntryRules::Kind::file, &held)) {
    refused.problem_ = std::move(refusal);
    return refused;
  }
  // From here on the held descriptor is used and not the path, so a file swapped in under the same
  // name is not what gets read.
  const auto readable = openHeldForReading(held.get());
  const auto unread = [&](std::string why) {
    refused.problem_ = "the bundle's file " + plist.string() + " " + std::move(why);
    return refused;
  };
  struct stat status {};
  if (!readable.isOpen() || ::fstat(readable.get(), &status) != 0)
    return unread(std::string("cannot be read: ") + std::strerror(errno));
  // readRegularFile would refuse this size too, but without saying why; checking here gives the
  // message its reason.
  if (static_cast<std::uintmax_t>(status.st_size) > kMaxInfoPlistBytes)
    return unread("is larger than " + std::to_string(kMaxInfoPlistBytes / (1024 * 1024)) + " MiB");
  // A file that outgrows the limit during the read fails without setting errno. Clearing it first
  // keeps an older error from being reported as the cause.
  errno = 0;
  const auto bytes = readRegularFile(readable.get(), {.maxBytes = kMaxInfoPlistBytes});
  if (!bytes) {
    return unread(std::string("cannot be read: ") +
                  (errno != 0 ? std::strerror(errno) : "it grew while it was read"));
  }
  return withInfoPlist(bundlePath, bytes->view());
}

std::optional<std::filesystem::path> bundlePathForExecutable(const std::filesystem::path& executable) {
  const auto macOS = executable.parent_path();
  const auto contents = macOS.parent_path();
  if (macOS.filename() != "MacOS" || contents.filename() != "Contents") return std::nullopt;
  const auto bundle = contents.parent_path();
  // "/opt/A.app/Contents/MacOS/A" gives "/opt/A.app". "/Contents/MacOS/A" would give the root and
  // "Contents/MacOS/A" an empty path, so both are refused.
  if (bundle.empty() || bundle == bundle.root_path()) return std::nullopt;
  return bundle;
}

const Bundle& Bundle::main() {
  {
    std::lock_guard lock(overrideMutex());
    // This reference points into the slot, so a caller must be done with it before the next
    // setMainOverride.
    if (overrideSlot()) return *overrideSlot();
  }
  static const Bundle executableBundle = [] {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return Bundle({}, {});
    if (auto bundle = bundlePathForExecutable(exe)) return Bundle::installedAt(*bundle);
    return Bundle(exe.parent_path(), {});
  }();
  return executableBundle;
}

std::optional<Bundle> Bundle::setMainOverride(std::optional<Bundle> bundle) {
  std::lock_guard lock(overrideMutex());
  return std::exchange(overrideSlot(), std::move(bundle));
}

std::optional<std::string> Bundle::string(std::string_view key) const {
  // A parsed list takes precedence, and a key missing from it is not looked up in info_.
  if (infoPlist_) return stringValue(item(infoPlist_.get(), key));
  const auto found = info_.find(key);
  if (found == info_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::vector<std::string>> Bundle::strings(std::string_view key) const {
  const plist_t array = infoPlist_ ? item(infoPlist_.get(), key) : nullptr;
  if (array == nullptr || plist_get_node_type(array) != PLIST_ARRAY) return std::nullopt;
  std::vector<std::string> values;
  const auto count = plist_array_get_size(array);
  for (uint32_t i = 0; i < count; ++i) {
    auto value = stringValue(plist_array_get_item(array, i));
    // One item that is not a string refuses the whole array, while an empty array gives an empty
    // vector rather than nothing.
    if (!value) return std::nullopt;
    values.push_back(std::move(*value));
  }
  return values;
}

}  // namespace platform::foundation
