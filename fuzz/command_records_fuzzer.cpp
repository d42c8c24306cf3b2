// Feeds arbitrary bytes to the readers of the host's command results and of
// the list hints, as the transport and the hint check read them from the
// container. A result's message goes on to the text the user would read.
// What decodes must be valid JSON by the one rule, and a hint that decodes
// must read back the same after being written.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/json_value.h"
#include "widgets/channel/widget_command_error.h"
#include "widgets/channel/widget_command_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool json = platform::foundation::JSONValue::parse(bytes).has_value();

  if (auto result = plenda::WidgetCompletionResult::decode(bytes)) {
    if (!json) __builtin_trap();
    (void)plenda::WidgetCommandError::rejected(std::move(result->message)).description();
  }
  if (const auto hint = plenda::WidgetListSelection::decode(bytes)) {
    if (!json) __builtin_trap();
    // Written as the extension writes hints; text JSON cannot carry is refused there.
    if (const auto written = hint->jsonValue().dump()) {
      if (plenda::WidgetListSelection::decode(*written) != hint) __builtin_trap();
    }
  }
  return 0;
}
