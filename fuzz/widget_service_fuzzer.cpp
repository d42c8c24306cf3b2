// Reads arbitrary bytes the way the widget service reads what reaches it from
// outside: as an extension's timeline or kinds answer, as its desktop file,
// and as what a host sends on the reload socket.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/widgetd/desktop.h"
#include "platform/widgetd/installed_extension.h"
#include "platform/widgetd/line_reader.h"
#include "platform/widgetd/widget_timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  namespace widgetd = platform::widgetd;
  try {
    const auto timeline = widgetd::WidgetTimeline::parse(bytes, 1768449600);
    for (const double now : {0.0, 1768449600.0, 1e300}) {
      (void)timeline.currentEntry(now);
      (void)timeline.nextEvent(now, 5);
    }
  } catch (const std::invalid_argument&) {
  }
  try {
    (void)widgetd::parseKinds(bytes);
  } catch (const widgetd::ExtensionError&) {
  }
  try {
    auto desktop = widgetd::Desktop::parse(bytes);
    // A desktop that loads can always be saved again.
    if (!desktop.json().dump()) __builtin_trap();
    (void)desktop.takeWidgetId();
  } catch (const std::invalid_argument&) {
  }
  // The same bytes as a connection on the reload socket, in two reads.
  widgetd::LineReader reader(256);
  for (const auto& part : {bytes.substr(0, size / 2), bytes.substr(size / 2)}) {
    for (const auto& line : reader.feed(part)) (void)widgetd::parseReloadLine(line);
  }
  for (const auto& line : reader.finish()) (void)widgetd::parseReloadLine(line);
  return 0;
}
