/*
 * Turns a press of the focus button into a request to the host and waits for the outcome. The
 * intent hands its three parameters to the transport, which checks them against the account's
 * snapshot, stamps a request with a new id and a ten-second life, and submits it. A stop of focus
 * that the host wants confirmed then leads to a second wait, for the user's decision.
 */
#include "widgets/channel/control_tomato_intent.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/foundation/uuid.h"
#include "widgets/channel/widget_command_transport.h"
#include "widgets/channel/widget_tomato_confirmation_wait.h"

namespace plenda {

std::string_view tomatoCommand(std::string_view status) {
  if (status == "default") return kTomatoStartCommand;
  if (status == "startTomatoTime") return kTomatoRequestStopFocusCommand;
  if (status == "startRestTime") return kTomatoStopRestCommand;
  return {};
}

ControlTomatoIntent::ControlTomatoIntent(std::string accountKeyValue, std::string actionTokenValue,
                                         std::string commandValue) {
  accountKey.set(std::move(accountKeyValue));
  actionToken.set(std::move(actionTokenValue));
  command.set(std::move(commandValue));
}

platform::intents::IntentResult ControlTomatoIntent::perform(const platform::foundation::TaskContext& context) const {
  WidgetCommandTransport::controlTomato(*accountKey, *actionToken, *command, context);
  return {};
}

void WidgetCommandTransport::controlTomato(std::string_view accountKey, std::string_view actionToken,
                                           std::string_view command,
                                           const platform::foundation::TaskContext& context) {
  auto& clock = *context.clock;
  // Taken once, so that the checks below all judge the same focus state.
  const auto snapshot = readyAccount(accountKey, clock.now());

  // The button must still match the focus state; nothing is written otherwise.
  const auto refuse = [] { return WidgetCommandError::rejected(std::string(kTomatoStateChangedText)); };
  if (!snapshot.tomato) throw refuse();
  const auto& tomato = *snapshot.tomato;
  if (!tomato.available) throw refuse();
  if (actionToken.empty() || actionToken.size() > kMaxActionTokenBytes) throw refuse();
  // A button drawn for an earlier token no longer matches and is refused.
  if (actionToken != tomato.actionToken) throw refuse();
  // For a status outside the three known ones tomatoCommand gives the empty string, so only an
  // empty command passes here.
  if (command != tomatoCommand(tomato.status)) throw refuse();
  // The clock counts seconds; the factor turns them into milliseconds.
  if (!tomatoIsLive(tomato, clock.now() * 1000.0)) throw refuse();

  WidgetTomatoRequest request;
  request.requestId = platform::foundation::randomUUIDString();
  request.accountKey = std::string(accountKey);
  request.actionToken = std::string(actionToken);
  request.command = std::string(command);
  const auto createdAt = millisecondsSince1970(clock.now());
  // Tested before the addition below, because signed overflow is undefined.
  if (!createdAt || *createdAt > std::numeric_limits<std::int64_t>::max() - kCommandLifetimeMs) {
    throw WidgetCommandError::writeFailed();
  }
  request.createdAt = *createdAt;
  request.expiresAt = *createdAt + kCommandLifetimeMs;

  const auto result = submit(request, request.requestId, "tomato-actions", "tomato-action-results", "/tomato-action",
                             context);

  // Only the stop of a focus phase can leave the user a question in the host.
  if (command != kTomatoRequestStopFocusCommand || result.requiresConfirmation != true) return;
  // The earlier of two limits, in seconds. If the request was created at 100 s it expires at 110
  // s; with an answer at 105 s and a maximum wait of 8 s, min(113, 110) gives 110.
  const double deadline = std::min(clock.now() + WidgetTomatoConfirmationWait::kMaximumWaitSeconds,
                                   static_cast<double>(request.expiresAt) / 1000.0);
  WidgetTomatoConfirmationWait::wait(accountKey, tomato, deadline,
                                     WidgetTomatoConfirmationWait::kMaximumWaitNanoseconds, context);
}

}  // namespace plenda
