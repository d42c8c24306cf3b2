#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/json_value.h"
#include "platform/foundation/task_context.h"
#include "widgets/channel/container_record.h"
#include "widgets/channel/widget_command_error.h"
#include "widgets/channel/widget_command_records.h"
#include "widgets/core/widget_snapshot.h"

namespace plenda {

// Shared by one host launch's completion (on any thread) and the command
// that waits for the host's answer.
struct WidgetLaunchObservation {
  std::mutex lock;
  bool failed = false;  // guarded by lock; set when the system reports the launch failed
};

// Where a command goes: the URL naming the request, and the host bundle.
struct WidgetHostURLs {
  std::string url;
  std::filesystem::path application;
};

// The container's files and the command channel to the host application.
// Operations only: no instances, no state, nothing cached; every call looks
// the container up again. Secrets (the account key, an action token) go into
// the owner-only request files and nowhere else.
struct WidgetCommandTransport {
  // Budget for the host's answer on the monotonic clock, and the pause
  // between looks for it.
  static constexpr std::uint64_t kBudgetNanoseconds = 12'000'000'000;
  static constexpr std::uint64_t kPollNanoseconds = 150'000'000;
  static constexpr double kRecentSelectionMs = 3600000;
  static constexpr std::size_t kMaxActionTokenBytes = 2048;
  static constexpr std::size_t kMaxListIdBytes = 512;

  // The App Group container of WidgetSettings::groupID(). Throws
  // WidgetCommandError::unavailable when the identifier is empty or the
  // system has no container for it.
  static std::filesystem::path containerURL();

  // Writes one record as compact JSON with sorted keys: encoded first (a
  // record JSON cannot carry throws JSONEncodingError), refused over 8192
  // bytes, then written to an exclusive owner-only temporary file beside the
  // target, synced, and renamed over the target. Missing folders are created
  // with mode 0700. Every other failure throws WidgetCommandError::writeFailed;
  // the target then holds the old file or the complete new one, never a
  // mixture, and no temporary file is left behind.
  // With `container` (the App Group container `to` lies in), no folder on
  // the way from it to the target is followed through a link, nor made
  // through one: each is opened relative to the one before.
  template <ContainerRecord Record>
  static void writeAtomically(const Record& record, const std::filesystem::path& to,
                              const std::optional<std::filesystem::path>& container = {}) {
    writeEncodedAtomically(record.jsonValue().encoded(), to, container);
  }

  // The ready snapshot of an account: the key must be 64 lowercase
  // hexadecimal characters and equal the account of the ready snapshot at
  // `now`. Throws WidgetCommandError::unavailable.
  static WidgetSnapshot readyAccount(std::string_view accountKey, double now);

  // The launch URL "<scheme>://widget<actionPath>?request=<id>" and the host
  // bundle, three folders above the extension's ".appex" bundle. Throws
  // unavailable for an empty URL scheme, launchFailed when the extension is
  // not an ".appex" inside an ".app" or no URL results.
  static WidgetHostURLs hostURLs(std::string_view requestId, std::string_view actionPath);

  // Opens the URL with the host in the background (not activated, not added
  // to recent items, no prompt, no substitute copy) and returns at once. The
  // observation's flag is set if the workspace reports that the launch failed.
  static std::shared_ptr<WidgetLaunchObservation> openHost(
      const std::string& url, const std::filesystem::path& application,
      platform::foundation::Workspace& workspace = platform::foundation::Workspace::shared());

  // The host's result: nothing while no file is at the path (a link that
  // points nowhere counts as none); a file that is there but is no readable
  // result for this request with status "handled" or "rejected" throws
  // WidgetCommandError::rejected without message.
  static std::optional<WidgetCompletionResult> result(const std::filesystem::path& at, std::string_view requestId,
                                                      const std::optional<std::filesystem::path>& container = {});

  // Sends a request and waits for the host: container first, then the host's
  // location, then the request file (nothing is written when a check fails),
  // then the launch; then looks for the result at once and every 150 ms for
  // 12 s on the context's clock. Returns the "handled" result; throws
  // rejected (with the host's message), launchFailed or timeout when the
  // budget runs out, every error of the steps before, or CancellationError
  // when the task is cancelled during a pause. `requestId` is the request's
  // fresh UUID and names both files.
  template <class Request>
    requires std::same_as<Request, WidgetCompletionRequest> || std::same_as<Request, WidgetTomatoRequest>
  static WidgetCompletionResult submit(const Request& request, std::string_view requestId,
                                       std::string_view actionDirectory, std::string_view resultDirectory,
                                       std::string_view actionPath, const platform::foundation::TaskContext& context) {
    return submitWith([&](const std::filesystem::path& file,
                          const std::filesystem::path& container) { writeAtomically(request, file, container); },
                      requestId, actionDirectory, resultDirectory, actionPath, context);
  }

  // Asks the host to mark a to-do done (or open again): checks the account
  // and that the snapshot still carries the token (staleAction otherwise),
  // then sends a WidgetCompletionRequest through "actions".
  static void setComplete(std::string_view accountKey, std::string_view actionToken, bool complete,
                          const platform::foundation::TaskContext& context);

  // Asks the host to start or stop the focus timer: checks the account, then
  // that the ready snapshot's focus state is available, carries the token,
  // allows exactly this command and is idle or in a phase not yet over
  // (rejected with the focus-state text otherwise, nothing written); sends a
  // WidgetTomatoRequest through "tomato-actions"; after "request-stop-focus"
  // answered with requiresConfirmation, waits for the user's decision
  // (WidgetTomatoConfirmationWait) and then returns normally.
  static void controlTomato(std::string_view accountKey, std::string_view actionToken, std::string_view command,
                            const platform::foundation::TaskContext& context);

  // Leaves the host a hint that a list's summary is wanted, at most once an
  // hour per account and list. Throws unavailable (account, container),
  // staleAction (a list id that is empty, over 512 bytes or holds a control
  // or format character), writeFailed or JSONEncodingError.
  static void requestList(std::string_view id, std::string_view accountKey,
                          platform::foundation::TaskClock& clock = platform::foundation::TaskClock::system());

  // Whether the hint at `at` is this account's and list's, of schema 1,
  // dated not after `now` (milliseconds) and less than an hour before it.
  static bool hasRecentSelection(const std::filesystem::path& at, std::string_view accountKey, std::string_view listId,
                                 std::int64_t now, const std::optional<std::filesystem::path>& container = {});

 private:
  static void writeEncodedAtomically(const std::string& encoded, const std::filesystem::path& to,
                                     const std::optional<std::filesystem::path>& container);
  static WidgetCompletionResult submitWith(
      const std::function<void(const std::filesystem::path&, const std::filesystem::path&)>& writeRequest,
                                           std::string_view requestId, std::string_view actionDirectory,
                                           std::string_view resultDirectory, std::string_view actionPath,
                                           const platform::foundation::TaskContext& context);
};

}  // namespace plenda
