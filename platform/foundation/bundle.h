#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

// A bundle folder ("<name>.appex" or "<name>.app") with the string values and
// the arrays of strings of its Contents/Info.plist. Values of other
// property-list types are not offered: a reader gets nothing for them.
class Bundle {
 public:
  Bundle(std::filesystem::path bundlePath, std::map<std::string, std::string, std::less<>> info);

  // Reads "<bundlePath>/Contents/Info.plist" (XML or binary), opened without
  // blocking and read only when it is a regular file of at most
  // kMaxInfoPlistBytes. A list that is missing, unreadable, of another kind
  // or larger gives a bundle with an empty information dictionary.
  static Bundle atPath(const std::filesystem::path& bundlePath);
  // The same of a bundle that was installed (root's or this user's): its
  // Info.plist is judged first, as installedEntryRefusal judges it, and read
  // from what was judged. One that is refused, cannot be read or is larger
  // than the limit gives an empty dictionary, and problem() says why in one
  // line.
  static Bundle installedAt(const std::filesystem::path& bundlePath);
  // The bundle whose Info.plist holds these bytes; a list that is not a
  // well-formed dictionary of at most kMaxInfoPlistBytes gives an empty one.
  static Bundle withInfoPlist(std::filesystem::path bundlePath, std::string_view plistBytes);

  static constexpr std::size_t kMaxInfoPlistBytes = 1024 * 1024;

  // The bundle that contains the running executable: /proc/self/exe is
  // "<bundle>/Contents/MacOS/<exe>", read as installedAt reads it. Resolved
  // once per process. An executable that is not inside a bundle gets its own
  // folder and an empty dictionary.
  static const Bundle& main();

  // Replaces what main() answers, for tests and tools that run outside a
  // bundle; nothing goes back to the executable's own bundle. Returns the
  // override it replaces.
  static std::optional<Bundle> setMainOverride(std::optional<Bundle> bundle);

  const std::filesystem::path& bundlePath() const { return path_; }
  // Why installedAt read no Info.plist; nothing for a bundle it read.
  const std::optional<std::string>& problem() const { return problem_; }
  std::optional<std::string> string(std::string_view key) const;
  // An array whose items are all strings; nothing for any other value.
  std::optional<std::vector<std::string>> strings(std::string_view key) const;

 private:
  std::filesystem::path path_;
  std::map<std::string, std::string, std::less<>> info_;
  // The parsed list's dictionary, when the bundle was read from one. It is
  // asked key by key: a key may hold bytes (a NUL) that no text can carry.
  std::shared_ptr<void> infoPlist_;
  std::optional<std::string> problem_;
};

// The bundle folder that holds an executable at "<bundle>/Contents/MacOS/<exe>",
// or nothing when the path does not have that shape.
std::optional<std::filesystem::path> bundlePathForExecutable(const std::filesystem::path& executable);

}  // namespace platform::foundation
