// Puts arbitrary bytes where a calendar overview keeps its selected day and
// reads them back as the provider does, against the example snapshot: the
// calendar state file reader, the record's decoding and the rules that
// decide whether the stored day is honoured. A day that is honoured must be
// one of the snapshot's days; the file reader must give exactly what the
// record decodes from the bytes, for every file it accepts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "fuzz/example_container.h"
#include "widgets/core/widget_snapshot_store.h"
#include "widgets/lists/calendar_selection_store.h"
#include "widgets/lists/calendar_state.h"

namespace {

constexpr std::string_view kView = "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab";

struct Fixture {
  std::filesystem::path container = plenda::fuzzing::exampleContainer();
  plenda::WidgetSnapshot snapshot = *plenda::WidgetSnapshotStore::load(plenda::fuzzing::kNow);
  std::filesystem::path file =
      plenda::CalendarSelectionStore::location(kView, snapshot.accountKey, container);
};

const Fixture& fixture() {
  static const Fixture made = [] {
    Fixture f;
    std::filesystem::create_directories(f.file.parent_path());
    return f;
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& f = fixture();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(f.file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(size));

  const auto read = plenda::readCalendarStateFile<plenda::CalendarDateSelection>(f.file);
  const bool readable = size > 0 && size <= plenda::kMaxCalendarStateFileBytes;
  if (read != (readable ? plenda::CalendarDateSelection::decode(bytes) : std::nullopt))
    __builtin_trap();

  // The day as the overview's entries see it, now and at the next midnight.
  for (const double now : {plenda::fuzzing::kNow, plenda::fuzzing::kNow + 43200}) {
    const auto day =
        plenda::CalendarSelectionStore::selectedDate(kView, f.snapshot, now, f.container);
    const auto isSnapshotDay = [&](const plenda::WidgetDay& shown) { return shown.date == day; };
    if (day && std::none_of(f.snapshot.days.begin(), f.snapshot.days.end(), isSnapshotDay))
      __builtin_trap();
  }
  return 0;
}
