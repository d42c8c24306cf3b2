#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "widgets/core/widget_snapshot.h"

namespace plenda {

// Largest calendar state file that is read.
inline constexpr std::size_t kMaxCalendarStateFileBytes = 4096;

// A view id as state files are keyed by it: ASCII letters in lower case
// (a valid id holds no other letters).
std::string lowercasedViewID(std::string_view viewID);

// Whether a widget's own calendar state may be read, written and honoured
// against this snapshot at the caller's instant `now`: privacy state
// "ready", an account key of exactly 64 lowercase hexadecimal characters,
// the device in the snapshot's time zone, finite times, generated at most
// 60 s after now, and valid strictly after now.
bool calendarStateUsable(const WidgetSnapshot& snapshot, double now);

// The folder a read of calendar state looks in: `container` when given (tests
// pass their own), else the extension's App Group container; nothing when
// there is none, which a read counts as no stored state.
std::optional<std::filesystem::path> calendarStateContainer(const std::optional<std::filesystem::path>& container);

// The bytes of a calendar state file, or nothing on any failure: a calendar
// state file lies in a folder of its own in the container
// ("<container>/<folder>/<name>"), and that folder and the file are opened
// relative to the container, read-only, without blocking and without
// following a link, then checked on the open descriptor (a regular file of at most
// 4096 bytes) and read up to one byte more, so a file that grew is refused.
// Never writes, never reports.
std::optional<std::string> readCalendarStateBytes(const std::filesystem::path& file);

// A record read from a calendar state file: readCalendarStateBytes, then the
// record's strict `decode`. Every failure counts as no file at all.
template <class Record>
requires requires(std::string_view bytes) {
  { Record::decode(bytes) } -> std::same_as<std::optional<Record>>;
}
std::optional<Record> readCalendarStateFile(const std::filesystem::path& at) {
  const auto bytes = readCalendarStateBytes(at);
  if (!bytes) return std::nullopt;
  return Record::decode(*bytes);
}

}  // namespace plenda
