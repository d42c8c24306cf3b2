/*
 * Carries a tap on a task's checkbox to the host. The intent passes its parameters to the
 * transport, which accepts the action token only if the account's snapshot contains it, then
 * builds a request with a new id and a ten-second life and submits it. The result of the
 * submission is not used: a return without an exception is the success.
 */
#include "widgets/channel/set_plenda_complete_intent.h"

#include <cstdint>
#include <limits>

#include "platform/foundation/uuid.h"
#include "widgets/channel/widget_command_transport.h"

namespace plenda {

SetPlendaCompleteIntent::SetPlendaCompleteIntent(std::string accountKeyValue, std::string actionTokenValue,
                                                 bool completeValue) {
  accountKey.set(std::move(accountKeyValue));
  actionToken.set(std::move(actionTokenValue));
  complete.set(completeValue);
}

platform::intents::IntentResult SetPlendaCompleteIntent::perform(
    const platform::foundation::TaskContext& context) const {
  WidgetCommandTransport::setComplete(*accountKey, *actionToken, *complete, context);
  return {};
}

void WidgetCommandTransport::setComplete(std::string_view accountKey, std::string_view actionToken, bool complete,
                                         const platform::foundation::TaskContext& context) {
  const auto snapshot = readyAccount(accountKey, context.clock->now());
  // An empty or oversized token is refused before the snapshot is searched.
  if (actionToken.empty() || actionToken.size() > kMaxActionTokenBytes || !snapshot.containsActionToken(actionToken)) {
    throw WidgetCommandError::staleAction();
  }

  WidgetCompletionRequest request;
  request.requestId = platform::foundation::randomUUIDString();
  request.accountKey = std::string(accountKey);
  request.actionToken = std::string(actionToken);
  request.complete = complete;
  const auto createdAt = millisecondsSince1970(context.clock->now());
  // The latest creation time accepted is the 64-bit maximum less 10000, so the expiry computed
  // below cannot overflow.
  if (!createdAt || *createdAt > std::numeric_limits<std::int64_t>::max() - kCommandLifetimeMs) {
    throw WidgetCommandError::writeFailed();
  }
  request.createdAt = *createdAt;
  request.expiresAt = *createdAt + kCommandLifetimeMs;

  submit(request, request.requestId, "actions", "action-results", "/action", context);
}

}  // namespace plenda
