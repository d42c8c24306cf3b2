/*
 * Sends a widget command to the host application through files in a shared container and a launch
 * URL. submitWith ties the steps together: it finds the container, derives the URL and the host
 * bundle, checks that bundle, writes the request, launches the host, then polls for a result file
 * of the same name. The launch completion and the polling loop share one WidgetLaunchObservation,
 * whose flag is read under its lock and only once the time budget has run out.
 */
#include "widgets/channel/widget_command_transport.h"

#include <sys/stat.h>

#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/foundation/app_group.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/sha256.h"
#include "platform/foundation/url.h"
#include "platform/foundation/utf8.h"
#include "widgets/channel/container_files.h"
#include "widgets/core/widget_settings.h"
#include "widgets/core/widget_snapshot_store.h"

namespace plenda {
namespace {

namespace fs = std::filesystem;
using platform::foundation::TaskContext;

}  // namespace

fs::path WidgetCommandTransport::containerURL() {
  const auto groupID = WidgetSettings::groupID();
  if (groupID.empty()) throw WidgetCommandError::unavailable();
  auto container = platform::foundation::containerURL(groupID);
  if (!container) throw WidgetCommandError::unavailable();
  // `*container` is an lvalue inside the optional, so without the move the path would be copied.
  return std::move(*container);
}

void WidgetCommandTransport::writeEncodedAtomically(const std::string& encoded, const fs::path& to,
                                                    const std::optional<fs::path>& container) {
  // Checked before the disk is touched, so an oversized record leaves the old target as it was. A
  // record of exactly kMaxContainerFileBytes still passes.
  if (encoded.size() > kMaxContainerFileBytes) throw WidgetCommandError::writeFailed();
  constexpr auto kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;
  try {
    platform::foundation::writeFileAtomically(
        to, encoded, {.mode = kOwnerOnly, .folderMode = fs::perms::owner_all, .below = container});
  } catch (const std::system_error&) {
    // std::filesystem::filesystem_error derives from std::system_error, so it is translated here
    // as well.
    throw WidgetCommandError::writeFailed();
  }
}

WidgetSnapshot WidgetCommandTransport::readyAccount(std::string_view accountKey, double now) {
  // A malformed key is refused before the store is read. It gives the same error as a missing
  // snapshot or another account, so the caller cannot tell these cases apart.
  if (!platform::foundation::isSHA256Hex(accountKey)) throw WidgetCommandError::unavailable();
  auto snapshot = WidgetSnapshotStore::readySnapshot(now);
  if (!snapshot || snapshot->accountKey != accountKey) throw WidgetCommandError::unavailable();
  return std::move(*snapshot);
}

WidgetHostURLs WidgetCommandTransport::hostURLs(std::string_view requestId, std::string_view actionPath) {
  const auto scheme = WidgetSettings::scheme();
  if (scheme.empty()) throw WidgetCommandError::unavailable();
  const auto extension = platform::foundation::Bundle::main().bundlePath();
  // Three lexical steps up: /A/Host.app/Contents/PlugIns/W.appex gives PlugIns, then Contents,
  // then Host.app. A trailing slash would use up one step, but it also leaves the path without an
  // extension, so the ".appex" check below throws.
  auto host = extension.parent_path().parent_path().parent_path();
  if (extension.extension() != ".appex") throw WidgetCommandError::launchFailed();
  if (host.extension() != ".app") throw WidgetCommandError::launchFailed();
  platform::foundation::URLComponents components;
  components.scheme = scheme;
  components.host = "widget";
  components.path = std::string(actionPath);
  // Only the request id travels in the URL; the request's content stays in its file.
  components.queryItems.push_back({"request", std::string(requestId)});
  auto url = components.string();
  if (!url) throw WidgetCommandError::launchFailed();
  return {std::move(*url), std::move(host)};
}

std::shared_ptr<WidgetLaunchObservation> WidgetCommandTransport::openHost(const std::string& url,
                                                                          const fs::path& application,
                                                                          platform::foundation::Workspace& workspace) {
  platform::foundation::OpenConfiguration configuration;
  configuration.activates = false;
  configuration.addsToRecentItems = false;
  configuration.promptsUserIfNeeded = false;
  configuration.allowsRunningApplicationSubstitution = false;

  // Shared ownership, because the completion may run after the command has returned or thrown. The
  // lambda's copy keeps the lock and the flag alive until then.
  auto observation = std::make_shared<WidgetLaunchObservation>();
  workspace.open({url}, application, configuration,
                 [observation](std::optional<platform::foundation::RunningApplication> running, std::error_code error) {
                   // A missing application counts as a failure even without an error code. Success
                   // is not recorded, since a started host has not yet answered.
                   if (!running || error) {
                     std::lock_guard lock(observation->lock);
                     observation->failed = true;
                   }
                 });
  return observation;
}

std::optional<WidgetCompletionResult> WidgetCommandTransport::result(const fs::path& at, std::string_view requestId,
                                                                     const std::optional<fs::path>& container) {
  struct stat info {};
  if (::stat(at.c_str(), &info) != 0) return std::nullopt;  // the host has not answered yet
  // The first sight of the file is final: half-written JSON would be rejected, not looked at
  // again, so the host must put the file in place complete.
  const auto bytes = readBoundedFile(at, container);
  if (!bytes) throw WidgetCommandError::rejected();
  auto result = WidgetCompletionResult::decode(*bytes);
  // The file name already carries the id, but the content must repeat it to count as the answer to
  // this request.
  if (!result || result->requestId != requestId) throw WidgetCommandError::rejected();
  // With this check, submitWith can treat whatever is not "handled" as a rejection.
  if (result->status != "handled" && result->status != "rejected") throw WidgetCommandError::rejected();
  return result;
}

// The request type is hidden behind writeRequest, so this code exists once for both types that
// submit accepts.
WidgetCompletionResult WidgetCommandTransport::submitWith(
    const std::function<void(const fs::path&, const fs::path&)>& writeRequest,
                                                          std::string_view requestId, std::string_view actionDirectory,
                                                          std::string_view resultDirectory, std::string_view actionPath,
                                                          const TaskContext& context) {
  const auto container = containerURL();
  // Request and result share this name in different folders, which is how they are paired. The id
  // must be fresh, or the first look could take up an older result.
  const std::string fileName = std::string(requestId) + ".json";
  const auto requestFile = container / actionDirectory / fileName;
  const auto resultFile = container / resultDirectory / fileName;

  auto& clock = *context.clock;
  // Started before the bundle checks and the write, so their time counts against the budget too.
  const std::uint64_t start = clock.uptimeNanoseconds();
  const auto host = hostURLs(requestId, actionPath);
  // An application that another user could change is not started, so no
  // request is left for it either. The widget shows that the launch failed;
  // why goes to standard error, which the widget service writes to its log.
  if (const auto refusal = platform::foundation::applicationRefusal(host.application)) {
    std::fprintf(stderr, "%s\n", platform::foundation::oneLine(*refusal).c_str());
    throw WidgetCommandError::launchFailed();
  }
  // Must come before the launch, so that the host finds the request when it handles the URL. If
  // writing throws, nothing is launched.
  writeRequest(requestFile, container);
  const auto observation = openHost(host.url, host.application, *context.workspace);

  for (;;) {
    // The budget is checked before the look. If only the pauses took time, there would be 80
    // looks, at 0, 150 and so on up to 11,850 ms, and the pass at 12,000 ms would throw without
    // looking.
    if (clock.uptimeNanoseconds() - start >= kBudgetNanoseconds) {
      bool failed = false;
      {
        std::lock_guard lock(observation->lock);
        // Read only now: a reported launch failure does not cut the wait short, so an answer that
        // still arrives wins. The flag merely chooses which error is thrown.
        failed = observation->failed;
      }
      throw failed ? WidgetCommandError::launchFailed() : WidgetCommandError::timeout();
    }
    if (auto answer = result(resultFile, requestId, container)) {
      if (answer->status == "handled") return std::move(*answer);
      throw WidgetCommandError::rejected(std::move(answer->message));
    }
    // The loop's only cancellation point; the CancellationError thrown here passes to the caller
    // unchanged.
    clock.sleep(kPollNanoseconds, context.cancellation);
  }
}

}  // namespace plenda
