#include "platform/widgetkit/drawing_module.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/foundation/owned_entry.h"

namespace platform::widgetkit {
namespace {

std::atomic<const ui::Drawing*> drawingOverride{nullptr};

// Opened once; the module stays open for the life of the process.
const ui::Drawing& openModule() {
  static std::once_flag once;
  static const ui::Drawing* drawing = nullptr;
  static std::string failure;
  std::call_once(once, [] {
    const auto path = foundation::Bundle::main().bundlePath() / kDrawingModulePath;
    // Its code runs as this user: judged as everything installed is, and
    // loaded from what was judged, never found again by its path.
    foundation::FileDescriptor held;
    if (auto refusal = foundation::installedEntryRefusal(
            "the file", path, foundation::OwnedEntryRules::Kind::file, &held)) {
      failure = "the drawing module cannot be opened: " + *refusal;
      return;
    }
    const auto judged = "/proc/self/fd/" + std::to_string(held.get());
    void* module = ::dlopen(judged.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      // The loader names the descriptor's path: the module's own is told.
      const char* said = ::dlerror();
      std::string reason = said ? said : "";
      if (reason.starts_with(judged)) reason.replace(0, judged.size(), path.string());
      failure = "the drawing module cannot be opened: " + (reason.empty() ? path.string() : reason);
      return;
    }
    using Entry = const ui::Drawing* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(module, kDrawingModuleEntry));
    drawing = entry ? entry() : nullptr;
    if (drawing == nullptr) failure = "the drawing module offers no drawing: " + path.string();
  });
  if (drawing == nullptr) throw std::runtime_error(failure);
  return *drawing;
}

}  // namespace

const ui::Drawing& widgetDrawing() {
  if (const auto* drawing = drawingOverride.load()) return *drawing;
  return openModule();
}

const ui::Drawing* setWidgetDrawingOverride(const ui::Drawing* drawing) {
  return drawingOverride.exchange(drawing);
}

}  // namespace platform::widgetkit
