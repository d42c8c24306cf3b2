// Reads arbitrary bytes as a bundle's Info.plist (XML or binary property
// list), as the extension reads its own to find its entry and settings.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bundle = platform::foundation::Bundle::withInfoPlist(
      "/nonexistent/Plenda.appex", std::string_view(reinterpret_cast<const char*>(data), size));
  for (const char* key :
       {"PlatformExtensionEntry", "PlendaWidgetAppGroup", "PlendaWidgetURLScheme"}) {
    (void)bundle.string(key);
  }
  (void)bundle.strings("PlatformAppGroups");
  return 0;
}
