/*
 * Turns the saved desktop into memory and back, and guards the file that holds it. Loading runs
 * from `open` to `load`, which reads through the descriptor it is given and passes the text to
 * `parse` and `fromJSON`. These check every field and report a fault as std::invalid_argument,
 * which `load` turns into a damage text before moving the file aside. Saving runs the other way,
 * through `json` and `dump`, and refuses repeated ids and oversized text before the file is
 * touched. Ids come from `takeWidgetId`, which weighs the stored counter against the widgets
 * present.
 */
#include "platform/widgetd/desktop.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <set>
#include <stdexcept>
#include <system_error>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/bounded_read.h"
#include "platform/widgetkit/widget_family.h"

namespace platform::widgetd {
namespace {

using foundation::JSONValue;

constexpr std::int64_t kVersion = 1;

// A missing key, a value of another type and an empty string all give the same error, so a caller
// never gets an empty string back.
const std::string& requiredString(const JSONValue& object, std::string_view key,
                                  const std::string& what) {
  const auto* value = object.find(key);
  if (value == nullptr || value->string() == nullptr || value->string()->empty()) {
    throw std::invalid_argument(what + " has no " + std::string(key));
  }
  return *value->string();
}

// An empty list passes; only a missing key or a value of another type throws.
const JSONValue::Array& requiredArray(const JSONValue& object, std::string_view key) {
  const auto* value = object.find(key);
  if (value == nullptr || value->array() == nullptr)
    throw std::invalid_argument(std::string(key) + " is not a list");
  return *value->array();
}

}  // namespace

bool isWidgetId(std::string_view id) {
  // Emptiness is tested first because front() on an empty view is undefined. The length is counted
  // in bytes.
  if (id.empty() || id.size() > 64 || id.front() == '-') return false;
  for (const char c : id) {
    // Spelled-out ranges do not depend on the locale, as isalnum would. Dots, slashes and every
    // byte of a non-ASCII character fail, so "..", "a/b" and "é" are no ids.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

namespace {

PlacedWidget widgetFromJSON(const JSONValue& json) {
  if (!json.object()) throw std::invalid_argument("a widget is not an object");
  PlacedWidget widget;
  widget.id = requiredString(json, "id", "a widget");
  // The id is checked before it becomes part of `what`, so the later messages quote only a plain
  // name.
  if (!isWidgetId(widget.id)) throw std::invalid_argument("a widget's id is not a plain name");
  const auto what = "widget " + widget.id;
  widget.extension = requiredString(json, "extension", what);
  widget.kind = requiredString(json, "kind", what);
  widget.family = requiredString(json, "family", what);
  if (!widgetkit::familyNamed(widget.family))
    throw std::invalid_argument(what + " has an unknown family");
  // A missing configuration is accepted and leaves the member as constructed; an explicit null is
  // accepted too.
  if (const auto* configuration = json.find("configuration")) {
    if (!configuration->isNull() && !configuration->object()) {
      throw std::invalid_argument(what + " has a configuration that is not an object");
    }
    // A number beyond a double's range would be read, but could be neither
    // saved nor handed to the extension.
    if (!configuration->dump())
      throw std::invalid_argument(what + " has a configuration that cannot be written as JSON");
    widget.configuration = *configuration;
  }
  return widget;
}

std::string errorText(int error) {
  return std::strerror(error);
}

// The number of an id as takeWidgetId writes it ("w" and a number from 1 to
// the largest, no leading zero); nothing for any other id, which no number
// can give and so cannot be given again.
std::optional<std::int64_t> widgetNumber(std::string_view id) {
  // Refuses "w" alone, "w0" and "w07", whose number would be written back differently.
  if (id.size() < 2 || id.front() != 'w' || id[1] == '0') return std::nullopt;
  std::int64_t number = 0;
  const auto* end = id.data() + id.size();
  // from_chars takes a minus sign, so "w-5" parses and is refused below for being under 1. "w12x"
  // stops before the end, and a number too big for 64 bits sets the error.
  const auto [last, error] = std::from_chars(id.data() + 1, end, number);
  if (error != std::errc() || last != end || number < 1 || number > Desktop::kLargestWidgetNumber) {
    return std::nullopt;
  }
  return number;
}

bool canServe(std::int64_t number) {
  return number >= 1 && number <= Desktop::kLargestWidgetNumber;
}

// The id given twice on the list, if any.
std::optional<std::string> repeatedId(const std::vector<PlacedWidget>& widgets) {
  // The views point into the widgets' own ids, which stay put because the list is not changed
  // during the loop.
  std::set<std::string_view> ids;
  for (const auto& widget : widgets) {
    if (!ids.insert(widget.id).second) return widget.id;
  }
  return std::nullopt;
}

}  // namespace

// The caller adds the widget itself; this only picks the id and moves the counter. With w3 and w7
// placed and a counter of 5, the largest number 7 wins, so the id is "w8" and the counter becomes
// 9. With a counter of 20 the id is "w20" and the counter becomes 21.
std::string Desktop::takeWidgetId() {
  std::int64_t largest = 0;
  std::set<std::int64_t> used;
  for (const auto& widget : widgets) {
    if (const auto number = widgetNumber(widget.id)) {
      largest = std::max(largest, *number);
      used.insert(*number);
    }
  }
  std::int64_t number = canServe(nextWidgetNumber) ? nextWidgetNumber : 1;
  // Zero marks that nothing is left above the largest number in use; it cannot be mistaken for an
  // id's number, as those start at 1.
  if (largest >= number) number = largest < kLargestWidgetNumber ? largest + 1 : 0;
  if (number == 0) {
    // Every number up to the largest is taken as a counter: the smallest free one.
    number = 1;
    // The set is walked in ascending order, so the first mismatch is the first gap: with 1, 2 and
    // 4 in use the walk stops at 4 and leaves 3.
    for (const auto taken : used) {
      if (taken != number) break;
      ++number;
    }
  }
  nextWidgetNumber = number + 1;  // at most kLargestWidgetNumber + 1: no overflow
  return "w" + std::to_string(number);
}

// The pointer leads into the `widgets` vector, so adding or removing widgets can invalidate it.
// Null means that no widget has the id.
PlacedWidget* Desktop::widget(std::string_view id) {
  for (auto& widget : widgets) {
    if (widget.id == id) return &widget;
  }
  return nullptr;
}

const PlacedWidget* Desktop::widget(std::string_view id) const {
  return const_cast<Desktop*>(this)->widget(id);  // NOLINT: the same lookup
}

// The keys here must match those that `fromJSON` and `widgetFromJSON` look up; a new field has to
// be added on both sides.
JSONValue Desktop::json() const {
  JSONValue::Array bundles;
  for (const auto& path : extensions) bundles.emplace_back(path.string());
  JSONValue::Array placed;
  for (const auto& widget : widgets) {
    placed.push_back(JSONValue::Object{{"id", widget.id},
                                       {"extension", widget.extension},
                                       {"kind", widget.kind},
                                       {"family", widget.family},
                                       {"configuration", widget.configuration}});
  }
  return JSONValue::Object{{"version", kVersion},
                           {"extensions", std::move(bundles)},
                           {"widgets", std::move(placed)},
                           {"nextWidgetNumber", nextWidgetNumber}};
}

Desktop Desktop::fromJSON(const JSONValue& json) {
  if (!json.object()) throw std::invalid_argument("not a JSON object");
  const auto* version = json.find("version");
  // A version that yields no integer compares unequal to kVersion, so it is refused just like a
  // different number.
  if (version == nullptr || version->integer() != kVersion)
    throw std::invalid_argument("not version 1");
  Desktop desktop;
  for (const auto& path : requiredArray(json, "extensions")) {
    // The emptiness test has to come before front().
    if (path.string() == nullptr || path.string()->empty() || path.string()->front() != '/') {
      throw std::invalid_argument("an extension is not an absolute path");
    }
    desktop.extensions.emplace_back(*path.string());
  }
  for (const auto& widget : requiredArray(json, "widgets"))
    desktop.widgets.push_back(widgetFromJSON(widget));
  if (const auto repeated = repeatedId(desktop.widgets))
    throw std::invalid_argument("the id " + *repeated + " is given twice");
  // The counter is a hint: a number that cannot serve (of any size, one
  // beyond a double's range too) is ignored, and takeWidgetId never gives an
  // id in use whatever it says.
  const auto* next = json.find("nextWidgetNumber");
  if (next == nullptr || !next->number())
    throw std::invalid_argument("nextWidgetNumber is not a number");
  const auto given = next->integer();
  // A stored 12 is kept, while 0 becomes 1. Starting from 1 is enough, since takeWidgetId moves
  // past the largest number in use.
  desktop.nextWidgetNumber = given && canServe(*given) ? *given : 1;
  return desktop;
}

// Every refusal must leave as std::invalid_argument, the one exception that `load` treats as
// damage; another type would pass through it and leave the file where it is.
Desktop Desktop::parse(std::string_view text) {
  // A number too large for a double is still a number: where the desktop
  // cannot use one, that value is what is wrong, not the whole file.
  const auto json = JSONValue::parse(text, JSONValue::NumbersBeyondRange::infinite);
  if (!json) throw std::invalid_argument("not JSON");
  return fromJSON(*json);
}

DesktopFile::Opened DesktopFile::open() const {
  Opened opened;
  // O_NOFOLLOW concerns the last part of the path only: a link there makes the open fail, and
  // `load` then handles it as damage. O_CLOEXEC keeps the descriptor out of programs this process
  // starts.
  opened.file = foundation::FileDescriptor(
      ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // errno is saved at once, because later calls may overwrite it.
  if (!opened.file.isOpen()) opened.error = errno;
  return opened;
}

// Device and inode together identify a file, and the held descriptor keeps its inode from being
// reused. A file renamed over the path is therefore noticed, while an edit within the same file is
// not. lstat judges a link as itself, not as its target.
bool DesktopFile::stillInPlace(const Opened& opened) const {
  struct stat now {};
  const bool present = ::lstat(path_.c_str(), &now) == 0;
  // With nothing opened, the answer is true only if the file was missing then and is missing now;
  // any other open error gives false.
  if (!opened.file.isOpen()) return !present && opened.error == ENOENT;
  struct stat held {};
  return present && ::fstat(opened.file.get(), &held) == 0 && held.st_dev == now.st_dev &&
         held.st_ino == now.st_ino;
}

DesktopFile::Loaded DesktopFile::load(Opened opened) const {
  Loaded loaded;
  if (!opened.file.isOpen()) {
    struct stat info {};
    // No file is the normal first start: an empty desktop, with neither `damage` nor `keptAside`
    // set.
    if (opened.error == ENOENT) return loaded;
    // Something there that cannot be opened as a file is damaged; a path that
    // cannot be examined is not.
    if (::lstat(path_.c_str(), &info) != 0)
      throw std::runtime_error("cannot read " + path_.string() + ": " + errorText(errno));
  }
  const auto bytes = opened.file.isOpen()
                         ? foundation::readRegularFile(opened.file.get(), {kSizeLimit})
                         : std::nullopt;
  if (!bytes) {
    // The size is written out here, while `save` derives it from kSizeLimit, so a new limit means
    // changing this text too.
    loaded.damage = "not a readable file of at most 16 MiB";
  } else {
    try {
      // `desktop` is assigned only if parse returns, so a damaged file leaves it empty.
      loaded.desktop = Desktop::parse(bytes->view());
      return loaded;
    } catch (const std::invalid_argument& error) {
      loaded.damage = error.what();
    }
  }
  // Kept aside under a name that nothing else uses, never overwritten.
  for (int attempt = 1;; ++attempt) {
    auto aside = path_;
    aside += attempt == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(attempt);
    // RENAME_NOREPLACE makes the test for a free name and the move one step. A taken name leads to
    // the next try: ".damaged", then ".damaged-2", ".damaged-3". Any other error ends the loop
    // with an exception.
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno == EEXIST) continue;
      throw std::runtime_error("cannot move the damaged " + path_.string() +
                               " aside: " + errorText(errno));
    }
    loaded.keptAside = aside;
    return loaded;
  }
}

void DesktopFile::save(const Desktop& desktop) const {
  if (const auto repeated = repeatedId(desktop.widgets)) {
    throw std::runtime_error("cannot write " + path_.string() + ": the id " + *repeated +
                             " would be given twice");
  }
  const auto text = desktop.json().dump();
  if (!text) {
    throw std::runtime_error("cannot write " + path_.string() +
                             ": the desktop cannot be written as JSON");
  }
  // The extra byte is the newline added when writing. A file of exactly kSizeLimit bytes,
  // 16777216, is still written; the shift by 20 turns that into the 16 of the message.
  if (text->size() + 1 > kSizeLimit) {
    throw std::runtime_error("cannot write " + path_.string() + ": the desktop would take " +
                             std::to_string(text->size() + 1) + " bytes, more than the " +
                             std::to_string(kSizeLimit >> 20) + " MiB that are loaded back");
  }
  try {
    foundation::writeFileAtomically(path_, *text + "\n");
  } catch (const std::system_error& error) {
    throw std::runtime_error("cannot write " + path_.string() + ": " + error.what());
  }
}

}  // namespace platform::widgetd
