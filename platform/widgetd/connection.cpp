#include "platform/widgetd/connection.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/widgetd/unix_socket.h"

namespace platform::widgetd {
namespace {

// Descriptors the service's work opens beyond those open at rest (standard
// streams, sockets, signal, event and lock descriptors): the desktop and
// page it writes, and what the sanitizers' own checks open.
constexpr std::uint64_t kServiceDescriptors = 10;
// And for each extension, which runs one request at a time: the request's
// pipes, its process descriptor and the pipe of its start, the drawing read
// back and written into place, and the removal of what it left.
constexpr std::uint64_t kExtensionDescriptors = 10;
// However few descriptors there are, one client at a time is served.
constexpr std::size_t kFewestConnections = 1;
// What that takes at the least, beyond the connection: each extension's
// request as it starts (its output, error and start pipes, both ends each,
// and the executable held open from its judgement to its start), and the
// service's own writes (a file written whole, and its folder).
constexpr std::uint64_t kLeastServiceDescriptors = 2;
constexpr std::uint64_t kLeastExtensionDescriptors = 7;
// Each connection costs a place in every wait of the loop and up to a
// request's worth of memory.
constexpr std::size_t kMostConnections = 256;
// How much of an answer made in pieces is made ahead of the socket: one
// send's worth, so that small pieces do not cost a send each.
constexpr std::size_t kPiecesAhead = 64 * 1024;

}  // namespace

Connection::Connection(int fd, Socket socket, std::size_t lineLimit, std::int64_t now,
                       std::int64_t patience)
    : fd_(fd),
      socket_(socket),
      client_(peerProcess(fd)),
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
  return answerSinks(std::move(delivered)).whole;
}

Connection::AnswerSinks Connection::answerSinks(std::function<void()> delivered) {
  stage_ = Stage::preparing;
  deadline_.reset();
  answer_ = std::make_shared<Answer>();
  // Held by the connection alone: an answer made for one that is gone is
  // not kept.
  const std::weak_ptr<Answer> awaited = answer_;
  return {[awaited, delivered](std::string bytes) {
            const auto answer = awaited.lock();
            if (!answer) return;
            {
              std::lock_guard lock(answer->mutex);
              answer->bytes = std::move(bytes);
            }
            delivered();
          },
          [awaited, delivered](AnswerPieces pieces) {
            const auto answer = awaited.lock();
            if (!answer) return;
            {
              std::lock_guard lock(answer->mutex);
              answer->bytes.emplace();
              answer->pieces = std::move(pieces);
            }
            delivered();
          }};
}

std::function<bool()> Connection::answerAwaited() const {
  return [answer = std::weak_ptr<Answer>(answer_)] { return !answer.expired(); };
}

void Connection::write(std::int64_t now) {
  if (stage_ == Stage::preparing) {
    std::lock_guard lock(answer_->mutex);
    if (!answer_->bytes) return;
    out_ = std::move(*answer_->bytes);
    pieces_ = std::move(answer_->pieces);
    stage_ = Stage::writing;
    deadline_ = now + patience_;
  }
  if (stage_ != Stage::writing) return;
  while (sent_ < out_.size() || takePieces()) {
    const auto taken = sendAvailable(fd_.get(), std::string_view(out_).substr(sent_));
    if (!taken) break;  // the peer is gone
    if (*taken == 0) return;
    sent_ += *taken;
    deadline_ = now + patience_;
  }
  stage_ = Stage::over;
  out_ = {};
  pieces_ = nullptr;
}

bool Connection::takePieces() {
  out_.clear();
  sent_ = 0;
  while (pieces_ && out_.size() < kPiecesAhead) {
    auto piece = pieces_();
    if (!piece) {
      pieces_ = nullptr;
      break;
    }
    out_ += *piece;
  }
  return !out_.empty();
}

void Connection::giveUp(std::string_view notice) {
  if ((stage_ == Stage::reading || stage_ == Stage::preparing) && !notice.empty())
    sendAvailable(fd_.get(), notice);
  stage_ = Stage::over;
  deadline_.reset();
  out_ = {};
  pieces_ = nullptr;
}

std::optional<std::size_t> connectionGivingWay(
    const std::vector<std::unique_ptr<Connection>>& held) {
  const auto rank = [](Connection::Stage stage) {
    switch (stage) {
      case Connection::Stage::over:
        return 0;
      case Connection::Stage::reading:
        return 1;
      case Connection::Stage::writing:
        return 2;
      case Connection::Stage::preparing:
        break;
    }
    return 3;
  };
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (!chosen || rank(held[i]->stage()) < rank(held[*chosen]->stage())) chosen = i;
  }
  return chosen;
}

std::optional<std::size_t> connectionHoldingTheMost(
    const std::vector<std::unique_ptr<Connection>>& held) {
  std::optional<std::size_t> chosen;
  std::size_t holding = 0;
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (held[i]->held() == 0) continue;
    ++holding;
    if (!chosen || held[i]->held() > held[*chosen]->held()) chosen = i;
  }
  if (holding < 2) return std::nullopt;
  return chosen;
}

std::size_t connectionLimit(std::uint64_t free, std::size_t extensions) {
  const auto reserved = kServiceDescriptors + kExtensionDescriptors * extensions;
  const auto left = free > reserved ? free - reserved : 0;
  return static_cast<std::size_t>(
      std::clamp<std::uint64_t>(left, kFewestConnections, kMostConnections));
}

std::uint64_t descriptorsNeeded(std::size_t extensions) {
  return kFewestConnections + kLeastServiceDescriptors + kLeastExtensionDescriptors * extensions;
}

std::uint64_t descriptorsOpen() {
  if (DIR* listing = ::opendir("/proc/self/fd")) {
    std::uint64_t open = 0;
    const int own = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
      char* end = nullptr;
      const auto number = std::strtol(entry->d_name, &end, 10);
      if (end != entry->d_name && *end == '\0' && number != own) ++open;
    }
    ::closedir(listing);
    return open;
  }
  // Without /proc: each number that names an open descriptor, up to the
  // limit (or the first 65536).
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  const auto last = std::min<rlim_t>(limit.rlim_cur, 65536);
  std::uint64_t open = 0;
  for (rlim_t fd = 0; fd < last; ++fd) open += ::fcntl(static_cast<int>(fd), F_GETFD) >= 0;
  return open;
}

std::uint64_t descriptorsFree() {
  rlimit descriptors{};
  ::getrlimit(RLIMIT_NOFILE, &descriptors);
  const auto open = descriptorsOpen();
  return descriptors.rlim_cur > open ? descriptors.rlim_cur - open : 0;
}

}  // namespace platform::widgetd
