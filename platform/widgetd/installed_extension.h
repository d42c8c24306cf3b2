#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/installed_executable.h"

namespace platform::widgetd {

// What an extension bundle says of itself in its Info.plist.
struct ExtensionBundle {
  std::filesystem::path path;          // "<Name>.appex", absolute
  std::string identifier;              // CFBundleIdentifier
  std::filesystem::path executable;    // Contents/MacOS/<CFBundleExecutable>
  std::vector<std::string> appGroups;  // PlatformAppGroups
  // The application bundle that contains the extension
  // ("<App>.app/Contents/PlugIns/<Name>.appex"), when it lies in one.
  std::optional<std::filesystem::path> hostApplication;

  // Throws ExtensionError when the folder is no extension bundle, or, with
  // the one line of refusal, when the bundle, its Info.plist or its
  // executable could be changed by another user: each must be root's or this
  // user's and writable by no one else, and so must every folder and link on
  // the way to it (others may write to a sticky folder on the way). The same
  // when any of them cannot be shown sound: missing, of the wrong kind, not to
  // be examined, an Info.plist larger than its limit. The Info.plist is read
  // from what was judged, without blocking; the executable is judged as
  // launchRefusal judges it.
  static ExtensionBundle read(const std::filesystem::path& path);

  // Why the executable may not run now, judged again as `read` judged it
  // (so a bundle made another user's after it was installed runs no more),
  // with the whole bundle and a script's interpreter, as
  // installedExecutableRefusal judges: the one line of refusal, or nothing,
  // and then `judged`, when given, holds the executable to start.
  std::optional<std::string> launchRefusal(foundation::JudgedExecutable* judged = nullptr) const;
};

// One widget kind as the extension's `kinds` request declares it.
struct WidgetKindDeclaration {
  std::string kind;
  std::string displayName;
  std::vector<std::string> families;

  bool supports(std::string_view family) const;
};

// An extension that answered its `kinds` request.
struct InstalledExtension {
  ExtensionBundle bundle;
  std::vector<WidgetKindDeclaration> kinds;

  const WidgetKindDeclaration* kind(std::string_view name) const;
};

class ExtensionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// {"kinds":[{"kind":..,"displayName":..,"families":[..]},...]}; throws
// ExtensionError naming what is wrong.
std::vector<WidgetKindDeclaration> parseKinds(std::string_view answer);

}  // namespace platform::widgetd
