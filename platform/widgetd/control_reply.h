#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
  // The text of the line piece by piece, nothing after the last (see
  // AnswerPieces): for answers that list what may be far larger than one
  // client may make the service hold.
  using Pieces = std::function<std::optional<std::string>()>;
  using SendPieces = std::function<void(Pieces pieces)>;
  // The items of a list one by one, nothing after the last.
  using Items = std::function<std::optional<foundation::JSONValue>()>;

  explicit ControlReply(Send send, SendPieces sendPieces = {})
      : send_(std::move(send)), sendPieces_(std::move(sendPieces)) {}
  // For whom: the peer process that asked (0 when unknown), and whether it
  // still waits for the answer (asked from any thread; always, untold).
  ControlReply(Send send, std::int64_t client, std::function<bool()> awaited,
               SendPieces sendPieces = {})
      : send_(std::move(send)),
        sendPieces_(std::move(sendPieces)),
        client_(client),
        awaited_(std::move(awaited)) {}
  ~ControlReply();
  ControlReply(const ControlReply&) = delete;
  ControlReply& operator=(const ControlReply&) = delete;

  void answer(const foundation::JSONValue& answer);
  void fail(int status, const std::string& error, foundation::JSONValue answer = nullptr);
  // The answer `answer` whose member `key` is the list of `items`, the same
  // line as answer() (or, with a status other than 0, fail()) would give for
  // it, made as it goes out when there is a way to send pieces (whole
  // otherwise). An item that cannot be written as JSON ends the line there:
  // the client tells an answer cut off.
  void answerListing(foundation::JSONValue::Object answer, const std::string& key, Items items,
                     int status = 0, const std::string& error = {});

  std::int64_t client() const { return client_; }
  bool awaited() const { return !awaited_ || awaited_(); }

 private:
  void send(foundation::JSONValue::Object message);

  std::mutex mutex_;
  Send send_;  // empty once answered
  SendPieces sendPieces_;
  std::int64_t client_ = 0;
  std::function<bool()> awaited_;
};

using ReplyHandle = std::shared_ptr<ControlReply>;

}  // namespace platform::widgetd
