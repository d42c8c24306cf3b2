// Feeds arbitrary bytes to the snapshot decoder and, when they decode, to the
// rules that read a decoded snapshot. Nothing may crash, hang or leak, and
// the decoder may accept only what JSONValue reads too: one JSON rule.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/json_value.h"
#include "widgets/core/plenda_entry.h"
#include "widgets/core/snapshot_decoder.h"
#include "widgets/core/widget_snapshot_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto snapshot = plenda::decodeWidgetSnapshot(bytes);
  if (!snapshot) return 0;
  if (!platform::foundation::JSONValue::parse(bytes)) __builtin_trap();
  constexpr double now = 1768449600.0;
  (void)plenda::WidgetSnapshotStore::isAcceptable(*snapshot, now);
  (void)snapshot->containsActionToken("token");
  if (snapshot->tomato) (void)snapshot->tomato->interval();
  plenda::PlendaEntry entry;
  entry.date = now;
  entry.selectedListId = "recent";
  entry.snapshot = std::move(snapshot);
  (void)entry.state();
  (void)entry.listTitle();
  (void)entry.selectedCalendarDay();
  return 0;
}
