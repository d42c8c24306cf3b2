#include "platform/widgetd/control_reply.h"

#include <utility>

#include "platform/widgetkit/exit_status.h"

namespace platform::widgetd {

ControlReply::~ControlReply() {
  if (send_) fail(widgetkit::kExitFailure, "the widget service stopped before answering");
}

void ControlReply::answer(const foundation::JSONValue& answer) {
  send({{"status", widgetkit::kExitSuccess}, {"answer", answer}});
}

void ControlReply::fail(int status, const std::string& error, foundation::JSONValue answer) {
  foundation::JSONValue::Object message{{"status", status}, {"error", error}};
  if (!answer.isNull()) message.emplace("answer", std::move(answer));
  send(std::move(message));
}

void ControlReply::send(foundation::JSONValue::Object message) {
  std::lock_guard lock(mutex_);
  if (!send_) return;
  const auto text = foundation::JSONValue(std::move(message)).dump();
  std::exchange(send_, nullptr)(
      (text ? *text
            : std::string(R"({"status":1,"error":"the answer cannot be written as JSON"})")) +
      "\n");
}

}  // namespace platform::widgetd
