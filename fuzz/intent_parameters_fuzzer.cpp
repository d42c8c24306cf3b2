// Performs the bundle's action intents with arbitrary parameters, as the
// perform request does with its --parameters text: the input is an intent's
// name, a line feed, and the parameters. The container holds the example
// snapshot, so a run gets as far as its parameters allow; the task is
// cancelled from the start and no application can be started, so nothing
// waits. Any failure must be an error the request reports, never a crash.
// The state the date and grid intents store is cleared now and then, so that
// the container does not fill up with the files of made-up views.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/plenda_widgets.h"
#include "fuzz/example_container.h"
#include "platform/foundation/json_value.h"
#include "platform/foundation/task_context.h"
#include "platform/foundation/workspace.h"

namespace {

// Starts nothing: every launch is reported as failed at once.
class NoLaunches final : public platform::foundation::Workspace {
 public:
  void open(const std::vector<std::string>&, const std::filesystem::path&,
            const platform::foundation::OpenConfiguration&, OpenCompletion completion) override {
    completion(std::nullopt, std::make_error_code(std::errc::operation_not_permitted));
  }
};

const std::vector<platform::intents::ActionIntentType>& intents() {
  static const auto types = [] {
    plenda::fuzzing::exampleContainer();
    return plenda::PlendaWidgets::intents();
  }();
  return types;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  const auto name = input.substr(0, newline);
  const auto parameters = platform::foundation::JSONValue::parse(input.substr(newline + 1));
  if (!parameters) return 0;
  static unsigned runs = 0;
  if (++runs % 1000 == 0) {
    std::error_code ignored;
    for (const char* folder : {"calendar-selections", "calendar-grid-positions"}) {
      std::filesystem::remove_all(plenda::fuzzing::exampleContainer() / folder, ignored);
    }
  }
  for (const auto& intent : intents()) {
    if (intent.name() != name) continue;
    static NoLaunches workspace;
    platform::foundation::TaskContext context;
    context.workspace = &workspace;
    context.cancellation.cancel();
    try {
      intent.perform(*parameters, context);
    } catch (const std::exception&) {
      // The request answers these: a usage error, the intent's error, or the cancellation.
    }
  }
  return 0;
}
