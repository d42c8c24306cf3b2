#pragma once

#include <cstdint>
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
  // For whom: the peer process that asked (0 when unknown), and whether it
  // still waits for the answer (asked from any thread; always, untold).
  ControlReply(Send send, std::int64_t client, std::function<bool()> awaited)
      : send_(std::move(send)), client_(client), awaited_(std::move(awaited)) {}
  ~ControlReply();
  ControlReply(const ControlReply&) = delete;
  ControlReply& operator=(const ControlReply&) = delete;

  void answer(const foundation::JSONValue& answer);
  void fail(int status, const std::string& error, foundation::JSONValue answer = nullptr);

  std::int64_t client() const { return client_; }
  bool awaited() const { return !awaited_ || awaited_(); }

 private:
  void send(foundation::JSONValue::Object message);

  std::mutex mutex_;
  Send send_;  // empty once answered
  std::int64_t client_ = 0;
  std::function<bool()> awaited_;
};

using ReplyHandle = std::shared_ptr<ControlReply>;

}  // namespace platform::widgetd
