#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/json_value.h"

namespace platform::widgetd {

// A widget placed on the desktop: which extension draws it, its kind and
// family, and its configuration (an object of parameter -> value, or null
// for the configuration of a newly added widget).
struct PlacedWidget {
  std::string id;
  std::string extension;  // the extension's bundle identifier
  std::string kind;
  std::string family;  // "small", "medium", "large", "extraLarge"
  foundation::JSONValue configuration;

  friend bool operator==(const PlacedWidget&, const PlacedWidget&) = default;
};

// What the service keeps across restarts: the extension bundles it installs
// and the widgets placed on the desktop, in the order they were placed.
struct Desktop {
  std::vector<std::filesystem::path> extensions;
  std::vector<PlacedWidget> widgets;
  std::int64_t nextWidgetNumber = 1;

  // A fresh id: "w1", "w2", ...; never one given before on this desktop.
  std::string takeWidgetId();
  PlacedWidget* widget(std::string_view id);
  const PlacedWidget* widget(std::string_view id) const;

  foundation::JSONValue json() const;
  // Throws std::invalid_argument naming what is wrong.
  static Desktop fromJSON(const foundation::JSONValue& json);

  friend bool operator==(const Desktop&, const Desktop&) = default;
};

// The desktop's file ("desktop.json" in the state folder), written atomically.
class DesktopFile {
 public:
  explicit DesktopFile(std::filesystem::path path) : path_(std::move(path)) {}

  struct Loaded {
    Desktop desktop;
    // When the file was damaged: where it was moved aside, and why.
    std::optional<std::filesystem::path> keptAside;
    std::string damage;
  };
  // The saved desktop; an empty one when there is no file. A file that cannot
  // be read as a desktop is renamed to "desktop.json.damaged[-N]" (never
  // overwritten) and an empty desktop is returned. Throws std::runtime_error
  // when the file can neither be read nor moved aside.
  Loaded load() const;
  // Throws std::runtime_error naming the file and the reason.
  void save(const Desktop& desktop) const;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace platform::widgetd
