#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/json_value.h"

namespace platform::widgetd {

// The answer to one request on the control socket, sent once as one JSON
// line: {"status":N,"answer":{...}} and, for a failure, "error":"<one line>".
// A reply that goes away unanswered (the service stopped first) says so.
class ControlReply {
 public:
  explicit ControlReply(int fd) : fd_(fd) {}
  ~ControlReply();
  ControlReply(const ControlReply&) = delete;
  ControlReply& operator=(const ControlReply&) = delete;

  void answer(const foundation::JSONValue& answer);
  void fail(int status, const std::string& error, foundation::JSONValue answer = nullptr);

 private:
  void send(foundation::JSONValue::Object message);

  std::mutex mutex_;
  int fd_;
};

using ReplyHandle = std::shared_ptr<ControlReply>;

}  // namespace platform::widgetd
