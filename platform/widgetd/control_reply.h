#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/json_value.h"

namespace platform::widgetd {

// The answer to one request on the control socket, given once as one JSON
// line: {"status":N,"answer":{...}} and, for a failure, "error":"<one line>".
// The line goes to `send`, on whichever thread answers; writing it to the
// peer is the loop's business. A reply that goes away unanswered (the
// service stopped first) says so.
class ControlReply {
 public:
  using Send = std::function<void(std::string line)>;

  explicit ControlReply(Send send) : send_(std::move(send)) {}
  ~ControlReply();
  ControlReply(const ControlReply&) = delete;
  ControlReply& operator=(const ControlReply&) = delete;

  void answer(const foundation::JSONValue& answer);
  void fail(int status, const std::string& error, foundation::JSONValue answer = nullptr);

 private:
  void send(foundation::JSONValue::Object message);

  std::mutex mutex_;
  Send send_;  // empty once answered
};

using ReplyHandle = std::shared_ptr<ControlReply>;

}  // namespace platform::widgetd
