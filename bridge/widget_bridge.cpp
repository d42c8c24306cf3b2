#include "bridge/widget_bridge.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "platform/foundation/app_group.h"
#include "platform/foundation/main_queue.h"
#include "platform/foundation/utf8.h"
#include "platform/widgetkit/widget_center.h"

namespace plenda {
namespace {

constexpr std::int32_t kABIVersion = 2;

constexpr std::string_view kIdentifierRequired = "An App Group identifier is required.";
constexpr std::string_view kContainerUnavailable =
    "The App Group container is unavailable. Check the host application's signed App Groups entitlement.";
constexpr std::string_view kPathAllocationFailed = "Unable to allocate the App Group container path.";
constexpr std::string_view kKindRequired = "A supported native widget kind is required.";

// A copy from the C allocator that the caller releases with
// plendaWidgetFreeString; NULL when it cannot be allocated.
char* copyText(std::string_view text) noexcept {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

void report(char** error, std::string_view text) noexcept {
  if (error != nullptr) *error = copyText(text);
}

// A C string of valid UTF-8 that is not empty, or nothing.
std::optional<std::string_view> nonEmptyUTF8(const char* text) noexcept {
  if (text == nullptr) return std::nullopt;
  const std::string_view view(text, std::strlen(text));
  if (view.empty() || !platform::foundation::isValidUTF8(view)) return std::nullopt;
  return view;
}

// The entry of the kind list equal to `kind` (length and bytes), which, unlike
// the caller's string, outlives a request that waits in the main queue.
std::optional<std::string_view> supportedKind(const char* kind) noexcept {
  const auto text = nonEmptyUTF8(kind);
  if (!text) return std::nullopt;
  for (const auto known : kWidgetBridgeKinds) {
    if (*text == known) return known;
  }
  return std::nullopt;
}

// Widget centre requests are made on the main thread: at once when the caller
// is on it, else posted to the main queue without waiting. When the queue
// cannot take the request (no memory or no thread), it is made here rather
// than lost.
template <typename Request>
void onMainThread(Request request) noexcept {
  if (platform::foundation::isMainThread()) {
    request();
    return;
  }
  bool posted = false;
  try {
    posted = platform::foundation::MainQueue::async(request);
  } catch (...) {
  }
  if (!posted) request();
}

}  // namespace

std::int32_t plendaWidgetBridgeABIVersion() noexcept { return kABIVersion; }

void plendaWidgetFreeString(char* string) noexcept { std::free(string); }

char* plendaWidgetContainerPath(const char* identifier, char** error) noexcept {
  if (error != nullptr) *error = nullptr;
  const auto groupID = nonEmptyUTF8(identifier);
  if (!groupID) {
    report(error, kIdentifierRequired);
    return nullptr;
  }
  try {
    // Judged before it is handed out: a container, or an App Group root on
    // its way, that another user could change is refused with the one line
    // that says which folder and why.
    const auto found = platform::foundation::lookUpContainer(*groupID);
    if (!found.container) {
      report(error, found.refusal.empty() ? kContainerUnavailable : std::string_view(found.refusal));
      return nullptr;
    }
    char* path = copyText(found.container->native());
    if (path == nullptr) report(error, kPathAllocationFailed);
    return path;
  } catch (const std::bad_alloc&) {
    report(error, kPathAllocationFailed);
  } catch (...) {
    report(error, kContainerUnavailable);
  }
  return nullptr;
}

std::int32_t plendaWidgetReloadTimelines(char** error) noexcept {
  if (error != nullptr) *error = nullptr;
  onMainThread([] { platform::widgetkit::WidgetCenter::shared().reloadAllTimelines(); });
  return 1;
}

std::int32_t plendaWidgetReloadKind(const char* kind, char** error) noexcept {
  if (error != nullptr) *error = nullptr;
  const auto known = supportedKind(kind);
  if (!known) {
    report(error, kKindRequired);
    return 0;
  }
  onMainThread([kind = *known] { platform::widgetkit::WidgetCenter::shared().reloadTimelines(kind); });
  return 1;
}

}  // namespace plenda
