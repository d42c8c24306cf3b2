#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/task_context.h"
#include "platform/intents/action_intent.h"

namespace plenda {

// The focus commands, each accepted only in its status.
inline constexpr std::string_view kTomatoStartCommand = "start";
inline constexpr std::string_view kTomatoRequestStopFocusCommand = "request-stop-focus";
inline constexpr std::string_view kTomatoStopRestCommand = "stop-rest";

// The refusal of a command that no longer fits the focus state.
inline constexpr std::string_view kTomatoStateChangedText = "番茄状态已变化，请打开应用后重试。";

// The one command that the focus timer's status allows: "start" when idle
// ("default"), "request-stop-focus" during focus ("startTomatoTime"),
// "stop-rest" during rest ("startRestTime"), and the empty command for any
// other status.
std::string_view tomatoCommand(std::string_view status);

// The focus timer's button: starts focus, asks to stop a running focus
// phase, or stops a running rest phase in the host application, without
// bringing the host to the front.
struct ControlTomatoIntent {
  static constexpr std::string_view name = "ControlTomatoIntent";
  static constexpr std::string_view title = "控制番茄专注";
  static constexpr bool isDiscoverable = false;
  static constexpr bool openAppWhenRun = false;

  platform::intents::IntentParameter<std::string> accountKey{"accountKey", "账户标识"};
  platform::intents::IntentParameter<std::string> actionToken{"actionToken", "阶段标识"};
  platform::intents::IntentParameter<std::string> command{"command", "操作"};

  ControlTomatoIntent() = default;
  ControlTomatoIntent(std::string accountKeyValue, std::string actionTokenValue, std::string commandValue);

  template <class Self>
  static auto parameters(Self& self) {
    return std::tie(self.accountKey, self.actionToken, self.command);
  }

  // Sends the command to the host, waits for its answer and, when the host
  // asks the user to confirm the end of focus, for the user's decision (at
  // most 8 s). Throws WidgetCommandError (whose description the system
  // shows), JSONEncodingError or CancellationError.
  platform::intents::IntentResult perform(const platform::foundation::TaskContext& context) const;
};

}  // namespace plenda
