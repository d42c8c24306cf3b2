// Usage: plenda-demo-states <extension bundle>
// Reads the extension's settings from the bundle, loads the snapshot of its
// App Group container and prints, for each widget kind, the content state of
// an entry now and at the snapshot's end of validity.
#include <cstdio>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/foundation/clock.h"
#include "widgets/core/plenda_entry.h"
#include "widgets/core/plenda_widgets.h"
#include "widgets/core/widget_settings.h"
#include "widgets/core/widget_snapshot_store.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <PlendaWidgets.appex>\n", argv[0]);
    return 64;
  }
  platform::foundation::Bundle::setMainOverride(platform::foundation::Bundle::atPath(argv[1]));
  const double now = platform::foundation::now();
  const auto snapshot = plenda::WidgetSnapshotStore::load(now);
  std::printf("App Group %s, scheme %s: %s\n", plenda::WidgetSettings::groupID().c_str(),
              plenda::WidgetSettings::scheme().c_str(), snapshot ? "snapshot loaded" : "no usable snapshot");

  for (const auto& widget : plenda::PlendaWidgets::body()) {
    plenda::PlendaEntry entry;
    entry.date = now;
    entry.snapshot = snapshot;
    entry.selectedListId = std::string(plenda::kDayPlendaListID);
    const auto stateNow = plenda::contentStateName(entry.state());
    std::string later = "-";
    if (snapshot) {
      entry.date = snapshot->validUntil / 1000.0;
      later = std::string(plenda::contentStateName(entry.state()));
    }
    std::printf("  %-17s now: %-12.*s at end of validity: %s\n", widget.kind.c_str(),
                static_cast<int>(stateNow.size()), stateNow.data(), later.c_str());
  }
  return 0;
}
