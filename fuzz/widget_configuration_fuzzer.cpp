// Reads arbitrary bytes as a stored widget configuration (the --configuration
// of a request) for each of the bundle's widgets and for the configurations
// that no widget uses, with the example snapshot in the container for the
// entity queries to resolve ids against. What decodes must encode, decode
// again to the same, and give the editor's summary (for every family the
// widget supports).
#include <any>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/plenda_widgets.h"
#include "fuzz/example_container.h"
#include "platform/foundation/json_value.h"
#include "platform/intents/configuration_intent.h"

namespace {

const std::vector<platform::widgetkit::WidgetDeclaration>& widgets() {
  static const auto declarations = [] {
    plenda::fuzzing::exampleContainer();
    return plenda::PlendaWidgets::body();
  }();
  return declarations;
}

// Decodes the bytes as the intent's configuration; what decodes must come
// back the same through its stored form. Returns it, or nothing when refused.
std::optional<std::any> roundTrip(
    const platform::intents::ConfigurationIntentDescriptor& descriptor,
    const platform::foundation::JSONValue& json) {
  try {
    auto configuration = descriptor.decode(json);
    const auto encoded = descriptor.encode(configuration);
    if (descriptor.encode(descriptor.decode(encoded)) != encoded) __builtin_trap();
    return configuration;
  } catch (const platform::intents::ConfigurationError&) {
    return std::nullopt;  // refused as a malformed request would be
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& declarations = widgets();
  static const auto standalone = plenda::PlendaWidgets::configurationIntents();
  const auto json = platform::foundation::JSONValue::parse(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (!json) return 0;
  for (const auto& widget : declarations) {
    const auto* descriptor = widget.provider ? widget.provider->configuration() : nullptr;
    if (descriptor == nullptr) continue;
    const auto configuration = roundTrip(*descriptor, *json);
    if (!configuration) continue;
    for (const auto family : widget.supportedFamilies)
      (void)widget.provider->parameterSummary(*configuration, family);
  }
  for (const auto& descriptor : standalone) {
    const auto configuration = roundTrip(descriptor, *json);
    if (configuration && descriptor.summary) (void)descriptor.summary(*configuration);
  }
  return 0;
}
