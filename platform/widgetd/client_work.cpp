/*
 * Keeps a count of unfinished requests per client: admit() raises it and hands out a ticket
 * sharing ownership of the counts, and the ticket lowers it again when destroyed or assigned over.
 */
#include "platform/widgetd/client_work.h"

#include <utility>

namespace platform::widgetd {

ClientWork::Ticket& ClientWork::Ticket::operator=(Ticket&& other) noexcept {
  if (this != &other) {
    release();
    counts_ = std::move(other.counts_);
    client_ = other.client_;
  }
  return *this;
}

ClientWork::Ticket::~Ticket() {
  release();
}

void ClientWork::Ticket::release() {
  // Emptying counts_ makes a second release do nothing; the local pointer keeps the mutex alive
  // until the lock is gone.
  const auto counts = std::exchange(counts_, nullptr);
  if (!counts) return;
  std::lock_guard lock(counts->mutex);
  const auto found = counts->byClient.find(client_);
  if (found != counts->byClient.end() && --found->second == 0) counts->byClient.erase(found);
}

std::optional<ClientWork::Ticket> ClientWork::admit(std::int64_t client, std::size_t most) {
  std::lock_guard lock(counts_->mutex);
  auto& count = counts_->byClient[client];
  if (count >= most) {
    if (count == 0) counts_->byClient.erase(client);
    return std::nullopt;
  }
  ++count;
  return Ticket(counts_, client);
}

}  // namespace platform::widgetd
