#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/localized_error.h"

namespace plenda {

// The command channel's error. Its description is the whole message the
// system shows when an action intent fails.
class WidgetCommandError : public platform::foundation::LocalizedError {
 public:
  enum class Case { rejected, unavailable, staleAction, writeFailed, launchFailed, timeout };

  // The host refused, its answer cannot be used, or the focus state no longer
  // allows the command. The host's message is shown when it may be.
  static WidgetCommandError rejected(std::optional<std::string> message = std::nullopt);
  static WidgetCommandError unavailable();
  static WidgetCommandError staleAction();
  static WidgetCommandError writeFailed();
  static WidgetCommandError launchFailed();
  static WidgetCommandError timeout();

  Case errorCase() const { return case_; }
  // The message that came with a rejection, as it came.
  const std::optional<std::string>& message() const { return message_; }

  // Whether a host's message may be shown: not empty, at most 160
  // user-perceived characters, and no control or format character.
  static bool isShowable(std::string_view message);
  static constexpr std::size_t kMaxMessageCharacters = 160;

  static constexpr const char* kUnavailableText = "请打开 Plenda清单并解锁账户后重试。";
  static constexpr const char* kStaleActionText = "待办内容已更新，请刷新小组件后重试。";
  static constexpr const char* kWriteFailedText = "暂时无法发送操作，请打开 Plenda清单后重试。";
  static constexpr const char* kLaunchFailedText = "未能唤起 Plenda清单，请打开应用后重试。";
  static constexpr const char* kTimeoutText = "操作尚未完成，请打开 Plenda清单确认状态后重试。";
  static constexpr const char* kRejectedText = "未能更新待办，请打开 Plenda清单确认状态后重试。";

 private:
  WidgetCommandError(Case errorCase, std::optional<std::string> message, const std::string& description);

  Case case_;
  std::optional<std::string> message_;
};

}  // namespace plenda
