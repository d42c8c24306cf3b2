#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/file_descriptor.h"
#include "platform/foundation/json_value.h"

namespace platform::widgetd {

// Ids name the widget's picture files: a plain name of 1 to 64 letters,
// digits, "-" and "_", not starting with "-"; never a path.
bool isWidgetId(std::string_view id);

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
  // The number of the next id: a hint, never trusted alone (see takeWidgetId).
  std::int64_t nextWidgetNumber = 1;

  // Ids are "w" and a number from 1 to this; the largest number can still be
  // followed by a next one.
  static constexpr std::int64_t kLargestWidgetNumber = std::numeric_limits<std::int64_t>::max() - 1;

  // A fresh id, never one on the desktop: "w" and the larger of
  // nextWidgetNumber and one past the largest number of a "wN" in use, so
  // that no id given before is given again while the counter holds. Only when
  // the numbers run out (a desktop holding w9223372036854775806) is it the
  // smallest number no widget has. Never overflows, whatever the counter.
  std::string takeWidgetId();
  PlacedWidget* widget(std::string_view id);
  const PlacedWidget* widget(std::string_view id) const;

  foundation::JSONValue json() const;
  // Throws std::invalid_argument naming what is wrong. A nextWidgetNumber
  // that cannot serve (below 1, past kLargestWidgetNumber, not whole, beyond
  // a double's range) is ignored: the next ids follow from the widgets
  // present. What it gives can always be written back.
  static Desktop fromJSON(const foundation::JSONValue& json);
  // The desktop of a file's text, as fromJSON reads it ("not JSON" when the
  // text is none; a number too large for a double is a number there).
  static Desktop parse(std::string_view text);

  friend bool operator==(const Desktop&, const Desktop&) = default;
};

// The desktop's file ("desktop.json" in the state folder), written atomically.
class DesktopFile {
 public:
  // The largest file that is loaded, and so the largest that is saved: a
  // desktop that would not load back is never written.
  static constexpr std::size_t kSizeLimit = 16 * 1024 * 1024;

  explicit DesktopFile(std::filesystem::path path) : path_(std::move(path)) {}

  // The file as it stands, opened to be judged and then read: never through
  // a link, and without waiting (a FIFO cannot hang the open).
  struct Opened {
    foundation::FileDescriptor file;  // not open: `error` says why (ENOENT: no file)
    int error = 0;
  };
  Opened open() const;
  // Whether what `opened` holds is still the file at the path (or there is
  // still none).
  bool stillInPlace(const Opened& opened) const;

  struct Loaded {
    Desktop desktop;
    // When the file was damaged: where it was moved aside, and why.
    std::optional<std::filesystem::path> keptAside;
    std::string damage;
  };
  // The saved desktop, read from what `opened` holds; an empty one when there
  // is no file. A file that cannot be read as a desktop (a link, a file of
  // another type, one that cannot be opened included) is renamed to
  // "desktop.json.damaged[-N]" (never overwritten) and an empty desktop is
  // returned. Throws std::runtime_error when the file can neither be read nor
  // moved aside.
  Loaded load(Opened opened) const;
  Loaded load() const { return load(open()); }
  // Throws std::runtime_error naming the file and the reason; a desktop that
  // holds one id twice, or that would take more than kSizeLimit bytes, is
  // refused, never written.
  void save(const Desktop& desktop) const;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace platform::widgetd
