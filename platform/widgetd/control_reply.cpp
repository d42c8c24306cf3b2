/*
 * Turns the outcome of one request into one JSON line and hands it over at most once. answer() and
 * fail() build a message for send(), which writes it whole; answerListing() writes the text around
 * the list itself and hands over a generator that pulls items as pieces are asked for. An empty
 * send_ marks the reply as answered, so later calls do nothing, and the destructor reports a
 * failure if nothing was sent. mutex_ guards this state.
 */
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

void ControlReply::answerListing(foundation::JSONValue::Object answer, const std::string& key,
                                 Items items, int status, const std::string& error) {
  std::unique_lock lock(mutex_);
  if (!send_) return;
  if (!sendPieces_) {
    // send(), reached through answer() or fail(), locks mutex_ itself, and a std::mutex must not
    // be locked twice by one thread. Should another thread answer while the items are gathered,
    // send() drops this answer.
    lock.unlock();
    foundation::JSONValue::Array list;
    while (auto item = items()) list.push_back(std::move(*item));
    answer.insert_or_assign(key, std::move(list));
    if (status == widgetkit::kExitSuccess) {
      this->answer(answer);
    } else {
      fail(status, error, std::move(answer));
    }
    return;
  }
  // The line answer() or fail() writes, {"answer":{...},"error":...,
  // "status":N}, its members in their sorted places: what comes before the
  // list's items and what after.
  answer.insert_or_assign(key, nullptr);
  std::string head = "{\"answer\":{";
  std::string tail;
  std::string* text = &head;
  bool first = true;
  bool writable = true;
  for (const auto& [name, value] : answer) {
    const auto named = foundation::JSONValue(name).dump();
    const auto written = name == key ? std::optional<std::string>("[") : value.dump();
    writable = writable && named && written;
    if (!writable) break;
    *text += (std::exchange(first, false) ? "" : ",") + *named + ":" + *written;
    if (name == key) {
      text = &tail;
      tail = "]";
    }
  }
  // For members a = 1, list (the key) and z = 2 with status 0, head is {"answer":{"a":1,"list":[
  // and tail becomes ],"z":2},"status":0} with a newline.
  tail += "},";
  if (status != widgetkit::kExitSuccess) {
    const auto told = foundation::JSONValue(error).dump();
    writable = writable && told;
    if (told) tail += "\"error\":" + *told + ",";
  }
  tail += "\"status\":" + std::to_string(status) + "}\n";
  if (!writable) {
    lock.unlock();
    fail(widgetkit::kExitFailure, "the answer cannot be written as JSON");
    return;
  }
  // Counts as answered from here, so the destructor adds no second line.
  send_ = nullptr;
  // The head, then each item after a comma from the second on, then the tail.
  enum class Part { opening, listing, done };
  std::exchange(sendPieces_, nullptr)(
      [opening = std::move(head), closing = std::move(tail), next = std::move(items),
       part = Part::opening, listed = false]() mutable -> std::optional<std::string> {
        switch (part) {
          case Part::opening:
            part = Part::listing;
            return std::move(opening);
          case Part::listing:
            if (auto item = next()) {
              auto written = item->dump();
              if (!written) {
                // Pieces already given cannot be taken back, so the line stops without its tail
                // and further calls give nothing.
                part = Part::done;
                return std::nullopt;
              }
              return std::exchange(listed, true) ? "," + *written : std::move(*written);
            }
            part = Part::done;
            return std::move(closing);
          case Part::done:
            break;
        }
        return std::nullopt;
      });
}

void ControlReply::send(foundation::JSONValue::Object message) {
  std::lock_guard lock(mutex_);
  if (!send_) return;
  sendPieces_ = nullptr;
  const auto text = foundation::JSONValue(std::move(message)).dump();
  // Runs with mutex_ held, so the sink must not answer through this same reply.
  std::exchange(send_, nullptr)(
      (text ? *text
            : std::string(R"({"status":1,"error":"the answer cannot be written as JSON"})")) +
      "\n");
}

}  // namespace platform::widgetd
