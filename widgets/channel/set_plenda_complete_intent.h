#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/task_context.h"
#include "platform/intents/action_intent.h"

namespace plenda {

// The checkbox of a task row: marks the to-do done (or open again) in the
// host application, without bringing the host to the front.
struct SetPlendaCompleteIntent {
  static constexpr std::string_view name = "SetPlendaCompleteIntent";
  static constexpr std::string_view title = "设置待办完成状态";
  static constexpr bool isDiscoverable = false;
  static constexpr bool openAppWhenRun = false;

  platform::intents::IntentParameter<std::string> accountKey{"accountKey", "账户标识"};
  platform::intents::IntentParameter<std::string> actionToken{"actionToken", "操作标识"};
  platform::intents::IntentParameter<bool> complete{"complete", "已完成"};

  SetPlendaCompleteIntent() = default;
  SetPlendaCompleteIntent(std::string accountKeyValue, std::string actionTokenValue, bool completeValue);

  template <class Self>
  static auto parameters(Self& self) {
    return std::tie(self.accountKey, self.actionToken, self.complete);
  }

  // Sends the completion to the host and waits for its answer; throws
  // WidgetCommandError (whose description the system shows),
  // JSONEncodingError or CancellationError.
  platform::intents::IntentResult perform(const platform::foundation::TaskContext& context) const;
};

}  // namespace plenda
