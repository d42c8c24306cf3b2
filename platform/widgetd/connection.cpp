#include "platform/widgetd/connection.h"

#include "platform/widgetd/unix_socket.h"

namespace platform::widgetd {

Connection::Connection(int fd, Socket socket, std::size_t lineLimit, std::int64_t now,
                       std::int64_t patience)
    : fd_(fd),
      socket_(socket),
      reader_(lineLimit),
      patience_(patience),
      deadline_(now + patience) {}

pollfd Connection::pollEntry() const {
  switch (stage_) {
    case Stage::reading:
      return {fd_.get(), POLLIN, 0};
    case Stage::writing:
      return {fd_.get(), POLLOUT, 0};
    case Stage::preparing:
    case Stage::over:
      break;
  }
  // Not even hang-ups: a peer that left while its answer is made would wake
  // the loop again and again.
  return {-1, 0, 0};
}

bool Connection::expired(std::int64_t now) const {
  return stage_ == Stage::over || (deadline_ && now >= *deadline_);
}

std::function<void(std::string)> Connection::answerSink(std::function<void()> delivered) {
  stage_ = Stage::preparing;
  deadline_.reset();
  answer_ = std::make_shared<Answer>();
  return [answer = answer_, delivered = std::move(delivered)](std::string bytes) {
    {
      std::lock_guard lock(answer->mutex);
      answer->bytes = std::move(bytes);
    }
    delivered();
  };
}

void Connection::write(std::int64_t now) {
  if (stage_ == Stage::preparing) {
    std::lock_guard lock(answer_->mutex);
    if (!answer_->bytes) return;
    out_ = std::move(*answer_->bytes);
    stage_ = Stage::writing;
    deadline_ = now + patience_;
  }
  if (stage_ != Stage::writing) return;
  while (sent_ < out_.size()) {
    const auto taken = sendAvailable(fd_.get(), std::string_view(out_).substr(sent_));
    if (!taken) break;  // the peer is gone
    if (*taken == 0) return;
    sent_ += *taken;
    deadline_ = now + patience_;
  }
  stage_ = Stage::over;
  out_ = {};
}

}  // namespace platform::widgetd
