// Puts arbitrary bytes where the calendar grid keeps a view's positions (the
// large family's unified file and the per-mode week file) and reads them back
// against the example snapshot as the provider and the navigation do, then
// adopts a configured mode as the provider does. A position that validates
// has a valid anchor and a token that names its family; one that the
// adoption writes validates at once; a record that decodes reads back the
// same after being written.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "fuzz/example_container.h"
#include "widgets/core/widget_snapshot_store.h"
#include "widgets/grid/calendar_grid_position_store.h"

namespace {

using plenda::CalendarGridMode;
using Store = plenda::CalendarGridPositionStore;
using platform::widgetkit::WidgetFamily;

constexpr std::string_view kView = "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab";
constexpr double kNow = plenda::fuzzing::kNow;

struct Fixture {
  std::filesystem::path container = plenda::fuzzing::exampleContainer();
  plenda::WidgetSnapshot snapshot = *plenda::WidgetSnapshotStore::load(kNow);
  std::filesystem::path unified =
      Store::unifiedLocation(kView, snapshot.accountKey, WidgetFamily::systemLarge, container);
  std::filesystem::path week =
      Store::location(kView, CalendarGridMode::week, snapshot.accountKey, container);
};

const Fixture& fixture() {
  static const Fixture made = [] {
    Fixture f;
    std::filesystem::create_directories(f.unified.parent_path());
    return f;
  }();
  return made;
}

void put(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void checkValid(const plenda::CalendarGridPosition& position,
                const plenda::WidgetSnapshot& snapshot) {
  if (!Store::validAnchor(position.anchor, position.mode, snapshot)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& f = fixture();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  if (const auto record = plenda::CalendarGridPosition::decode(bytes)) {
    if (const auto written = record->jsonValue().dump()) {
      if (plenda::CalendarGridPosition::decode(*written) != record) __builtin_trap();
    }
  }

  put(f.unified, bytes);
  if (const auto position =
          Store::validatedUnifiedPosition(kView, std::nullopt, f.snapshot, kNow, f.unified)) {
    checkValid(*position, f.snapshot);
    if (Store::unifiedFamily(Store::unifiedSourcePosition(*position, WidgetFamily::systemLarge)) !=
        WidgetFamily::systemLarge) {
      __builtin_trap();
    }
  }
  put(f.week, bytes);
  for (const auto mode : {CalendarGridMode::week, CalendarGridMode::fortnight}) {
    if (const auto position = Store::position(kView, mode, f.snapshot, kNow, f.container))
      checkValid(*position, f.snapshot);
  }

  const auto configured = size % 2 == 0 ? CalendarGridMode::week : CalendarGridMode::fortnight;
  try {
    const auto adopted = Store::adoptUnifiedConfiguration(
        kView, configured, WidgetFamily::systemLarge, f.snapshot, kNow, kNow, f.container);
    const auto read =
        Store::validatedUnifiedPosition(kView, configured, f.snapshot, kNow, f.unified);
    if (!read || read->mode != adopted.mode || read->anchor != adopted.anchor) __builtin_trap();
  } catch (const std::exception&) {
    // Refused (stale, unavailable, not written): the provider drops it too.
  }
  return 0;
}
