#include "platform/widgetd/control_reply.h"

#include <unistd.h>

#include "platform/widgetd/unix_socket.h"
#include "platform/widgetkit/exit_status.h"

namespace platform::widgetd {

ControlReply::~ControlReply() {
  if (fd_ >= 0) fail(widgetkit::kExitFailure, "the widget service stopped before answering");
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
  if (fd_ < 0) return;
  const auto text = foundation::JSONValue(std::move(message)).dump();
  sendAll(fd_,
          (text ? *text
                : std::string(R"({"status":1,"error":"the answer cannot be written as JSON"})")) +
              "\n");
  ::close(fd_);
  fd_ = -1;
}

}  // namespace platform::widgetd
