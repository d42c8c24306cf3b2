/*
 * Builds the channel's errors through named factories that pair a case with the text the user
 * sees. Only a rejection can carry a message from outside, and isShowable decides whether that
 * message or a fixed text becomes the description.
 */
#include "widgets/channel/widget_command_error.h"

#include <utility>

#include "platform/foundation/unicode_text.h"

namespace plenda {

WidgetCommandError::WidgetCommandError(Case errorCase, std::optional<std::string> message,
                                       const std::string& description)
    : LocalizedError(description), case_(errorCase), message_(std::move(message)) {}

bool WidgetCommandError::isShowable(std::string_view message) {
  if (message.empty()) return false;
  const auto characters = platform::foundation::characterCount(message);
  // A message whose characters cannot be counted is refused as well.
  if (!characters || *characters > kMaxMessageCharacters) return false;
  return !platform::foundation::containsControlOrFormatCharacter(message);
}

WidgetCommandError WidgetCommandError::rejected(std::optional<std::string> message) {
  const bool showable = message && isShowable(*message);
  // Copied before the message is moved away below. A message of 161 characters is still kept for
  // message(), but the description is then kRejectedText.
  std::string description = showable ? *message : kRejectedText;
  return WidgetCommandError(Case::rejected, std::move(message), description);
}

WidgetCommandError WidgetCommandError::unavailable() { return {Case::unavailable, std::nullopt, kUnavailableText}; }
WidgetCommandError WidgetCommandError::staleAction() { return {Case::staleAction, std::nullopt, kStaleActionText}; }
WidgetCommandError WidgetCommandError::writeFailed() { return {Case::writeFailed, std::nullopt, kWriteFailedText}; }
WidgetCommandError WidgetCommandError::launchFailed() {
  return {Case::launchFailed, std::nullopt, kLaunchFailedText};
}
WidgetCommandError WidgetCommandError::timeout() { return {Case::timeout, std::nullopt, kTimeoutText}; }

}  // namespace plenda
